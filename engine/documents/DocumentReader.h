#pragma once
// Reads any input file by its kind: text, HTML page, PDF, Word or OpenDocument text (body,
// then headers and footers), Word 97-2003 (.doc), RTF, a presentation (its slides), an
// e-book (its pages, named as entries), a spreadsheet (its sheets, named as entries), an image
// or a PDF without text read by OCR when the control asks for it (ScanText.h; the text comes
// with a note saying so), or an archive whose entries are read the same way, each by its own
// name, in the archive's order (archives inside archives up to ArchiveLimits::maxDepth
// levels). An entry is named "ARCHIVE!/ENTRY" wherever a file is named; deeper entries chain
// the same way.
//
// Every document read hands its text to the sink, in order, from the calling thread.

#include <functional>
#include <string>

#include "LoadControl.h"

namespace tallistro {

class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    // One document's text: UTF-8, lines ending in CR LF.
    virtual void Text(const std::string& name, std::string text) = 0;
    // The file or an entry was read as far as it could be; see LoadNote.
    virtual void Note(LoadNote note) = 0;
    // The entries of a zip are read ahead of their turn on worker threads, several at once.
    // A sink that can do its part of an entry's work there (scan it, say) does it here and
    // returns the step that finishes it, which then runs on the calling thread, in the
    // documents' order, in place of Text. So Prepare must be safe to call on several threads
    // at once and touch nothing that Text and the steps touch. Returning nothing (the
    // default) leaves the text as it was, for Text at the document's turn.
    virtual std::function<void()> Prepare(const std::string& name, std::string& text) const;
};

// Throws LoadError naming the path when the file itself cannot be read (and ToolMissing or
// LoadCancelled as LoadControl says). Entries of an archive that cannot be read, a PDF
// without text, a binary file (TextDecoder.h's IsBinaryData: "NAME: binary file, not read",
// no content lost) and an archive cut short become notes; the rest of the archive is read.
void ReadDocument(const std::string& path, DocumentSink& sink, const LoadControl& control);

// The same for a document already in memory (standard input, say), read by its name's kind;
// errors name `name`.
void ReadDocumentBytes(const std::string& name, std::string bytes, DocumentSink& sink,
                       const LoadControl& control);

// The text that a word-processor XML part (or the PDF converter) gives, in the engine's form:
// invalid UTF-8 replaced, lines ending in CR LF.
std::string Utf8LinesToText(const std::string& lines);

}  // namespace tallistro
