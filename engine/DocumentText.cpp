#include "DocumentText.h"

#include "FileBytes.h"
#include "FileKind.h"
#include "HtmlText.h"
#include "TextDecoder.h"

namespace tallistro {

std::string ReadTextFile(const std::string& path) { return DecodeText(ReadFileBytes(path)); }

std::string LoadDocumentText(const std::string& path) {
    return IsHtmlFile(GetFileExtension(path)) ? LoadHtmlText(path) : ReadTextFile(path);
}

}  // namespace tallistro
