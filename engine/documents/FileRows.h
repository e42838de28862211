#pragma once
// The one way from an input file to its documents and rows, for the command and the window's
// run alike: the file is opened once and its bytes (or the open file) handed to the reader
// of its kind (text, page, PDF, Word or OpenDocument, archive; see DocumentReader.h). Pure
// and thread-safe, so callers run it on worker threads.

#include <functional>
#include <string>

#include "ExtractionMode.h"
#include "FileOutcome.h"
#include "StateLineRule.h"

namespace tallistro {

// Receives each document's text (UTF-8, lines ending in CR LF), in order, on the calling
// thread: one for a file, one per entry for an archive. The name is the file's, or
// "ARCHIVE!/ENTRY".
using DocumentTexts = std::function<void(const std::string& name, std::string text)>;

// Optional: the part of a document's work that may run on a worker thread ahead of the
// document's turn (see DocumentSink::Prepare); the step it returns runs in place of texts.
using DocumentPreparer =
    std::function<std::function<void()>(const std::string& name, std::string& text)>;

// Reads the file at `path`. Never throws: a file that cannot be read gives its message in
// `error` (a LoadError's text, or "PATH: not enough memory"), a missing converter a note to
// say once, a cancelled load `cancelled`. Notes gathered before a failure stay.
FileOutcome ReadInputFile(const std::string& path, const DocumentTexts& texts,
                          const LoadControl& control, const DocumentPreparer& prepare = {});

// The same for bytes already in memory under a name (standard input), read by the name's kind.
FileOutcome ReadInputBytes(const std::string& name, std::string bytes, const DocumentTexts& texts,
                           const LoadControl& control, const DocumentPreparer& prepare = {});

// The file's rows under the window, in `rows`; an archive's entries give their rows one after
// the other, each scanned on its own (a block never spans two documents). No rows when the
// file could not be read or the load was cancelled.
FileOutcome ExtractFileRows(const std::string& path, BlockWindow window,
                            const LoadControl& control = {}, StateLineRule rule = {});

// One input's reading: ReadInputFile or ReadInputBytes bound to the input and its control,
// handing each document's text to `texts`.
using DocumentReading = std::function<FileOutcome(const DocumentTexts& texts)>;

// The rows of the documents `read` gives, as ExtractFileRows keeps them, found by `rule`.
// Each document's text goes on to `then` (when given) once its rows are kept, on the calling
// thread, for a caller that does more with the documents than keep their rows.
FileOutcome ExtractDocumentRows(const DocumentReading& read, BlockWindow window, StateLineRule rule,
                                const DocumentTexts& then = {});

}  // namespace tallistro
