/*
 * Gives one document's whole text. ReadDocument feeds a local sink that keeps the text it is
 * handed and turns any note into a LoadError; running out of memory becomes a LoadError too.
 */
#include "DocumentText.h"

#include "DocumentReader.h"
#include "FileBytes.h"
#include "FileKind.h"
#include "TextDecoder.h"

#include <new>

namespace tallistro {

std::string ReadTextFile(const std::string& path) {
    return DecodeText(ReadFileBytes(path));
}

std::string LoadDocumentText(const std::string& path, const LoadControl& control) {
    // Refused before reading, since each entry's text would overwrite the one kept text.
    if (KindOfDocument(path) == DocumentKind::Archive) {
        throw LoadError(path + ": an archive holds many documents, not one text");
    }
    class OneText final : public DocumentSink {
    public:
        void Text(const std::string&, std::string text) override { m_text = std::move(text); }
        void Note(LoadNote note) override { throw LoadError(note.message); }
        std::string m_text;
    } sink;
    try {
        ReadDocument(path, sink, control);
    } catch (const std::bad_alloc&) {
        throw LoadError(DescribeOutOfMemory(path));
    }
    return std::move(sink.m_text);
}

}  // namespace tallistro
