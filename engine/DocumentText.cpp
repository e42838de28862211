/*
 * Loads one input file's text. HTML paths go through the page renderer and all others through
 * plain decoding, and running out of memory becomes a LoadError that names the path.
 */
#include "DocumentText.h"

#include "FileBytes.h"
#include "FileKind.h"
#include "HtmlText.h"
#include "TextDecoder.h"

#include <new>

namespace tallistro {

std::string ReadTextFile(const std::string& path) { return DecodeText(ReadFileBytes(path)); }

std::string LoadDocumentText(const std::string& path) {
    try {
        return IsHtmlFile(GetFileExtension(path)) ? LoadHtmlText(path) : ReadTextFile(path);
    } catch (const std::bad_alloc&) {
        throw LoadError(DescribeOutOfMemory(path));
    }
}

}  // namespace tallistro
