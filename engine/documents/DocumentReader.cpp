#include "DocumentReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "ArchiveEntries.h"
#include "DelimitedText.h"
#include "EbookPackage.h"
#include "FileBytes.h"
#include "FileDescriptor.h"
#include "FileKind.h"
#include "HtmlText.h"
#include "LegacyWordText.h"
#include "MailMessages.h"
#include "MemoryBudget.h"
#include "OcrPrograms.h"
#include "OfficePackage.h"
#include "PdfText.h"
#include "RtfText.h"
#include "ScanText.h"
#include "SpreadsheetPackage.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

std::string ScannedNote(const std::string& name) {
    return name + ": no text in this PDF (a scanned image?)";
}

// A word-processor format: how its zip's parts become text (OfficePackage.h).
using OfficeFormat = std::string (*)(const ArchiveInput& input, const std::string& label,
                                     ArchiveBudget& budget, const LoadControl& control);

// The text of a DOCX or ODT from its zip container.
std::string OfficeText(OfficeFormat format, const ArchiveInput& input, std::uint64_t size,
                       const std::string& label, ArchiveBudget* outer, const LoadControl& control) {
    ArchiveBudget budget(label, size, control.archive, outer);
    try {
        return Utf8LinesToText(format(input, label, budget, control));
    } catch (const ArchiveOverLimit& over) {
        if (over.budget() != &budget) {
            throw;
        }
        throw LoadError(over.what());  // this document alone is stopped
    }
}

// Sets aside what reading a page of `size` bytes takes, from the budget that every reader of
// this process shares; throws LoadError naming the page when it would not fit even alone.
MemoryBudget::Reservation ReservePageMemory(std::uint64_t size, const std::string& label) {
    const std::uint64_t needed = size * kPageMemoryFactor;
    MemoryBudget::Reservation reservation;
    std::uint64_t available = 0;
    if (!MemoryBudget::Process().Reserve(needed, reservation, available)) {
        throw LoadError(label + ": the page is too large to read with the memory available (" +
                        std::to_string(needed >> 20) + " MB needed, " +
                        std::to_string(available >> 20) + " MB free)");
    }
    return reservation;
}

// held: what was set aside before the bytes were read, if anything.
std::string PageText(const std::string& bytes, const std::string& label,
                     MemoryBudget::Reservation held = {}) {
    if (held.Bytes() < bytes.size() * kPageMemoryFactor) {
        held = MemoryBudget::Reservation();  // returned first: never wait for one's own share
        held = ReservePageMemory(bytes.size(), label);
    }
    return HtmlBytesToText(bytes, label);
}

// One document to read: a file on disk, opened or read as its kind needs, or bytes in memory
// (an archive's entry, standard input).
struct Document {
    const std::string& label;         // the path, or "ARCHIVE!/ENTRY"
    std::string* bytes = nullptr;     // null for a file on disk; a reader may take them
    ArchiveBudget* budget = nullptr;  // of the archive holding it; null for a file
    int depth = 0;                    // how many archives hold it
};

// What a kind's reader makes of a document: its text, or a note said in its place, or both
// (text read by OCR, which says so), and other notes said besides.
struct DocumentText {
    DocumentText() = default;
    DocumentText(std::string read, std::optional<LoadNote> said, std::vector<LoadNote> besides = {})
        : text(std::move(read)), note(std::move(said)), also(std::move(besides)) {}

    std::string text;
    std::optional<LoadNote> note;  // set when the document gives no text, or a text said of
    std::vector<LoadNote> also;    // a page that could not be read, a program missing (once)

    bool HasText() const { return !note || !text.empty(); }
    std::vector<LoadNote> TakeNotes() {
        std::vector<LoadNote> notes;
        if (note) {
            notes.push_back(std::move(*note));
        }
        std::move(also.begin(), also.end(), std::back_inserter(notes));
        return notes;
    }
};

std::string BinaryNote(const std::string& name) {
    return name + ": binary file, not read";
}

// A text file's text. A binary file (an image, a program) is said, not read: its bytes would
// only give junk state lines. Nothing a user wants is lost with it, so the note does not
// count as content lost; an input that is itself binary counts as skipped.
DocumentText PlainText(const Document& document, const LoadControl& /*control*/) {
    std::string bytes =
        document.bytes != nullptr ? std::move(*document.bytes) : ReadFileBytes(document.label);
    if (IsBinaryData(bytes)) {
        ReuseForNextRead(std::move(bytes));
        return {{}, LoadNote{BinaryNote(document.label), false, false, document.depth == 0}};
    }
    return {DecodeText(std::move(bytes)), {}};
}

// A CSV or TSV file's rows, fields joined by tabs; a binary file is said as a text's is.
DocumentText DelimitedDocumentText(const Document& document, const LoadControl& control) {
    DocumentText read = PlainText(document, control);
    if (!read.note) {
        read.text = DelimitedRowsText(read.text, DelimiterFor(document.label, read.text));
    }
    return read;
}

// A page's text. A page on disk has its memory set aside before it is read, so one too big
// is refused unread (what is not a regular file is refused by the read itself), and its
// bytes go to the thread's next read.
DocumentText PageDocumentText(const Document& document, const LoadControl& /*control*/) {
    if (document.bytes != nullptr) {
        return {PageText(*document.bytes, document.label), {}};
    }
    MemoryBudget::Reservation held;
    struct stat info {};
    if (::stat(document.label.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        held = ReservePageMemory(static_cast<std::uint64_t>(info.st_size), document.label);
    }
    std::string bytes = ReadFileBytes(document.label);
    std::string text = PageText(bytes, document.label, std::move(held));
    ReuseForNextRead(std::move(bytes));
    return {std::move(text), {}};
}

ScanInput ScanInputOf(const Document& document) {
    return document.bytes != nullptr ? ScanInput{{}, document.bytes} : ScanInput{document.label};
}

// A program that OCR needs is missing: said once a run, and nothing a file holds is counted
// lost for it, as a scan was not read before OCR either.
LoadNote MissingProgramNote(const char* message) {
    return LoadNote{message, false, true};
}

// A scan's text read by OCR comes with a note saying so, since it may hold misread
// characters; the note does not count as content lost. A scan where OCR found no text is
// said as `blank` says.
DocumentText ScannedText(const std::string& label, ScanReading reading, LoadNote blank) {
    DocumentText read;
    if (IsBlankText(reading.text)) {
        read.note = std::move(blank);
    } else {
        read.text = std::move(reading.text);
        read.note = LoadNote{label + ": text read by OCR", false, false};
    }
    read.also = std::move(reading.notes);
    return read;
}

// A PDF's text; a PDF on disk is converted straight from its file. Blank text is a PDF of
// scanned images: read by OCR when the control asks for it and the programs are there,
// otherwise (or when OCR finds nothing either) said in a note.
DocumentText PdfDocumentText(const Document& document, const LoadControl& control) {
    std::string output = document.bytes != nullptr
                             ? PdfBytesOutput(*document.bytes, control, document.label)
                             : PdfFileOutput(document.label, control);
    const auto pages = static_cast<std::size_t>(std::count(output.begin(), output.end(), '\f'));
    std::string text = PdfOutputToText(std::move(output));
    if (!IsBlankText(text)) {
        return {std::move(text), {}};
    }
    LoadNote scanned{ScannedNote(document.label), false, false};
    if (!control.ocr || pages == 0) {
        return {{}, std::move(scanned)};
    }
    const OcrPrograms programs = FindOcrPrograms();
    if (programs.reader.empty() || programs.renderer.empty()) {
        return {{},
                std::move(scanned),
                {MissingProgramNote(programs.reader.empty() ? kOcrReaderMissing
                                                            : kPageRendererMissing)}};
    }
    return ScannedText(document.label,
                       PdfScanText(programs, ScanInputOf(document), pages, control, document.label),
                       std::move(scanned));
}

// An image's text, read by OCR. Without OCR it is read as it was before OCR: as a file of
// another name, which its bytes make a binary file, said and not read.
DocumentText ImageDocumentText(const Document& document, const LoadControl& control) {
    if (!control.ocr) {
        return PlainText(document, control);
    }
    const OcrPrograms programs = FindOcrPrograms();
    if (programs.reader.empty()) {
        DocumentText unread = PlainText(document, control);
        unread.also.push_back(MissingProgramNote(kOcrReaderMissing));
        return unread;
    }
    return ScannedText(document.label,
                       ImageScanText(programs, ScanInputOf(document), control, document.label),
                       LoadNote{document.label + ": no text found in this image", false, false});
}

// A Word 97-2003 file's text, converted straight from its file when it is one on disk.
DocumentText LegacyWordDocumentText(const Document& document, const LoadControl& control) {
    return {document.bytes != nullptr
                ? LegacyWordBytesText(*document.bytes, control, document.label)
                : LegacyWordFileText(document.label, control),
            {}};
}

// An RTF document's text; a file of that name that is no RTF is read as a text.
DocumentText RichTextDocumentText(const Document& document, const LoadControl& control) {
    std::string bytes =
        document.bytes != nullptr ? std::move(*document.bytes) : ReadFileBytes(document.label);
    if (!LooksLikeRtf(bytes)) {
        return PlainText(Document{document.label, &bytes}, control);
    }
    std::string text = Utf8LinesToText(RtfToText(bytes));
    ReuseForNextRead(std::move(bytes));
    return {std::move(text), {}};
}

// Hands read(input, size) the container a document is: its bytes, or the file opened once.
template <typename Read>
void WithContainer(const Document& document, const Read& read) {
    if (document.bytes != nullptr) {
        read(ArchiveInput{-1, document.bytes}, document.bytes->size());
        return;
    }
    const FileDescriptor fd(OpenRegularFile(document.label));
    read(ArchiveInput{fd.get(), nullptr}, fd.Size());
}

// A spreadsheet format: how its zip's parts become sheets (SpreadsheetPackage.h).
using SheetFormat = void (*)(const ArchiveInput& input, const std::string& label,
                             ArchiveBudget& budget, const LoadControl& control,
                             const SheetVisitor& visit);

class Reader {
public:
    Reader(DocumentSink& sink, const LoadControl& control) : m_sink(sink), m_control(control) {}

    // Reads the document as its kind says and hands on what it gives. Throws LoadError
    // naming the document when it cannot be read (ToolMissing, LoadCancelled as the control
    // says); what an archive's entries bring becomes notes.
    void Read(DocumentKind kind, const Document& document) {
        const KindReading reading = ReadingOf(kind);
        if (reading.text != nullptr) {
            Deliver(document.label, reading.text(document, m_control));
        } else {
            reading.inPlace(*this, document);
        }
    }

private:
    // How a kind is read. A kind that needs nothing of the archives around it has `text`,
    // which makes its text from a file or from bytes, on a zip's workers ahead of its turn
    // when it is an entry; the other kinds are read by `inPlace` at their turn.
    struct KindReading {
        DocumentText (*text)(const Document&, const LoadControl&) = nullptr;
        void (*inPlace)(Reader&, const Document&) = nullptr;
    };

    // The one place the reader decides by kind.
    static KindReading ReadingOf(DocumentKind kind) {
        switch (kind) {
            case DocumentKind::Html:
                return {PageDocumentText, nullptr};
            case DocumentKind::Pdf:
                return {PdfDocumentText, nullptr};
            case DocumentKind::Image:
                return {ImageDocumentText, nullptr};
            case DocumentKind::WordDocument:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.Office(WordPackageText, document);
                        }};
            case DocumentKind::OpenDocumentText:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.Office(OpenDocumentPackageText, document);
                        }};
            case DocumentKind::Archive:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.ArchiveDocument(document);
                        }};
            case DocumentKind::MailMessage:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.MailDocument(document, false);
                        }};
            case DocumentKind::Mailbox:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.MailDocument(document, true);
                        }};
            case DocumentKind::LegacyWordDocument:
                return {LegacyWordDocumentText, nullptr};
            case DocumentKind::RichText:
                return {RichTextDocumentText, nullptr};
            case DocumentKind::Presentation:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.Office(PresentationPackageText, document);
                        }};
            case DocumentKind::OpenDocumentPresentation:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.Office(OpenDocumentPresentationPackageText, document);
                        }};
            case DocumentKind::EBook:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.EbookDocument(document);
                        }};
            case DocumentKind::Workbook:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.Spreadsheet(WorkbookPackageSheets, document);
                        }};
            case DocumentKind::OpenDocumentSpreadsheet:
                return {nullptr, [](Reader& reader, const Document& document) {
                            reader.Spreadsheet(OpenDocumentSpreadsheetSheets, document);
                        }};
            case DocumentKind::DelimitedTable:
                return {DelimitedDocumentText, nullptr};
            case DocumentKind::Text:
                break;
        }
        return {PlainText, nullptr};  // a name no other kind claims is a text
    }

    // The entries read ahead of their turn: those that need nothing of the archives around
    // them. slowOnly: only those that take long whatever their size.
    static bool IsPreparedAhead(DocumentKind kind, bool slowOnly) {
        return ReadingOf(kind).text != nullptr && (!slowOnly || IsSlowKind(kind));
    }

    void Deliver(const std::string& label, DocumentText read) {
        const bool hasText = read.HasText();
        for (LoadNote& note : read.TakeNotes()) {
            m_sink.Note(std::move(note));
        }
        if (hasText) {
            m_sink.Text(label, std::move(read.text));
        }
    }

    void Office(OfficeFormat format, const Document& document) {
        WithContainer(document, [&](const ArchiveInput& input, std::uint64_t size) {
            m_sink.Text(document.label, OfficeText(format, input, size, document.label,
                                                   document.budget, m_control));
        });
    }

    // A spreadsheet, read as an archive of its sheets: each sheet's rows are one document,
    // "BOOK!/SHEET", within the budget of an archive of the book's size.
    void Spreadsheet(SheetFormat format, const Document& document) {
        WithContainer(document, [&](const ArchiveInput& input, std::uint64_t size) {
            const std::string& label = document.label;
            ArchiveBudget budget(label, size, m_control.archive, document.budget);
            WithinBudget(budget, document.depth, [&] {
                format(input, label, budget, m_control, [&](SheetText sheet) {
                    m_anyEntry = true;
                    if (!sheet.failure.empty()) {
                        m_sink.Note(LoadNote{std::move(sheet.failure), true, false});
                    } else if (std::string text = Utf8LinesToText(sheet.rows); !IsBlankText(text)) {
                        m_sink.Text(label + "!/" + sheet.name, std::move(text));
                    }
                });
            });
        });
    }

    void ArchiveDocument(const Document& document) {
        if (document.depth > m_control.archive.maxDepth) {
            m_sink.Note(LoadNote{document.label +
                                     ": not opened: archives inside archives are opened " +
                                     std::to_string(m_control.archive.maxDepth) + " levels deep",
                                 true, false});
            return;
        }
        WithContainer(document, [&](const ArchiveInput& input, std::uint64_t size) {
            Archive(input, size, document.label, document.budget, document.depth);
        });
    }

    // depth: how many archives hold this one (0 for a file on disk).
    void Archive(const ArchiveInput& input, std::uint64_t size, const std::string& label,
                 ArchiveBudget* outer, int depth) {
        ArchiveBudget budget(label, size, m_control.archive, outer);
        const EntryPreparer preparer{
            [](const std::string& name) { return IsPreparedAhead(KindOfDocument(name), true); },
            [this, &label](const std::string& name, std::string& bytes,
                           const LoadControl& control) {
                return PrepareEntry(label + "!/" + name, KindOfDocument(name), bytes, control);
            }};
        WithinBudget(budget, depth, [&] {
            VisitArchiveEntries(
                input, label, budget, m_control,
                [&](const std::string& name, std::string bytes) {
                    const std::string entryLabel = label + "!/" + name;
                    Entry(entryLabel, [&] {
                        Read(KindOfDocument(name),
                             Document{entryLabel, &bytes, &budget, depth + 1});
                    });
                },
                [&](const std::string& message) {
                    m_sink.Note(LoadNote{message, true, false});
                },
                &preparer);
        });
    }

    // A mail message or a mailbox, read as an archive of its messages: each message's text
    // and pages are one document ("MAILBOX!/MESSAGE-N", or the message's own name), and its
    // attachments documents of their names ("MAILBOX!/MESSAGE-N/NAME", "MESSAGE!/NAME"), all
    // within the budget of an archive of its size. Its attachments are its entries; its
    // messages are not, since a mailbox holds as many as its size says.
    void MailDocument(const Document& document, bool mailbox) {
        WithContainer(document, [&](const ArchiveInput& input, std::uint64_t size) {
            const std::string& label = document.label;
            ArchiveBudget budget(label, size, m_control.archive, document.budget);
            WithinBudget(budget, document.depth, [&] {
                VisitMailMessages(input, mailbox, label, m_control, [&](MailMessage message) {
                    const std::string body =
                        mailbox ? label + "!/MESSAGE-" + std::to_string(message.number) : label;
                    MailBody(body, message, budget);
                    for (MailAttachment& attachment : message.attachments) {
                        budget.ChargeEntry();
                        budget.ChargeBytes(attachment.bytes.size());
                        const std::string name =
                            (mailbox ? body + "/" : label + "!/") + attachment.name;
                        Entry(name, [&] {
                            Read(KindOfDocument(attachment.name),
                                 Document{name, &attachment.bytes, &budget, document.depth + 1});
                        });
                    }
                });
            });
        });
    }

    // An e-book, read as an archive of its pages: each spine item's XHTML is a page named as
    // an entry ("BOOK!/OEBPS/chapter1.xhtml"), in reading order, within the budget of an
    // archive of the book's size.
    void EbookDocument(const Document& document) {
        WithContainer(document, [&](const ArchiveInput& input, std::uint64_t size) {
            const std::string& label = document.label;
            ArchiveBudget budget(label, size, m_control.archive, document.budget);
            WithinBudget(budget, document.depth, [&] {
                VisitEbookPages(
                    input, label, budget, m_control,
                    [&](const std::string& part, std::string bytes) {
                        const std::string name = label + "!/" + part;
                        Entry(name, [&] { m_sink.Text(name, PageText(bytes, name)); });
                    },
                    [&](const std::string& message) {
                        m_sink.Note(LoadNote{message, true, false});
                    });
            });
        });
    }

    void MailBody(const std::string& body, MailMessage& message, ArchiveBudget& budget) {
        Entry(body, [&] {
            std::string text;
            for (const MailBodyPart& part : message.body) {
                budget.ChargeBytes(part.utf8.size());
                if (!text.empty() && text.back() != '\n') {
                    text += "\r\n";  // each part starts a line
                }
                text += part.page ? PageText(part.utf8, body) : Utf8LinesToText(part.utf8);
            }
            if (!IsBlankText(text)) {
                m_sink.Text(body, std::move(text));
            }
        });
    }

    // Runs the walk of an archive (or a mailbox) whose budget is `budget`: a spent budget of
    // its own, or a failure after some of its entries, is a note; one of an archive around it
    // stops that archive as a whole, and a failure before any entry is the file's own.
    template <typename Walk>
    void WithinBudget(const ArchiveBudget& budget, int depth, const Walk& walk) {
        try {
            walk();
        } catch (const ArchiveOverLimit& over) {
            if (over.budget() != &budget) {
                throw;
            }
            m_sink.Note(LoadNote{over.what(), true, false});
        } catch (const LoadError& error) {
            if (depth == 0 && !m_anyEntry) {
                throw;
            }
            m_sink.Note(LoadNote{error.what(), true, false});
        }
    }

    // Runs on a worker thread, ahead of the entry's turn: reads an entry of a kind that needs
    // nothing of the archive around it and has the sink prepare its text. The step returned
    // delivers it at the entry's turn, failures included; other kinds are left for their turn.
    // Touches only the sink's Prepare, which is safe on several threads at once.
    std::function<void()> PrepareEntry(const std::string& label, DocumentKind kind,
                                       std::string& bytes, const LoadControl& control) {
        const KindReading reading = ReadingOf(kind);
        if (reading.text == nullptr) {
            return {};
        }
        try {
            DocumentText read = reading.text(Document{label, &bytes}, control);
            const bool hasText = read.HasText();
            std::function<void()> finish;
            if (hasText) {
                finish = m_sink.Prepare(label, read.text);
            }
            if (hasText && !finish) {
                finish = [this, label, text = std::move(read.text)]() mutable {
                    m_sink.Text(label, std::move(text));
                };
            }
            return [this, label, notes = read.TakeNotes(), finish = std::move(finish)] {
                Entry(label, [&] {
                    for (const LoadNote& note : notes) {
                        m_sink.Note(note);
                    }
                    if (finish) {
                        finish();
                    }
                });
            };
        } catch (...) {
            return [this, label, failure = std::current_exception()] {
                Entry(label, [&] { std::rethrow_exception(failure); });
            };
        }
    }

    // An entry is read like a file of its name (by `read`); failures become notes so the
    // archive goes on.
    template <typename Read>
    void Entry(const std::string& label, const Read& read) {
        m_anyEntry = true;
        try {
            read();
        } catch (const ArchiveOverLimit&) {
            throw;
        } catch (const ToolMissing& missing) {
            m_sink.Note(LoadNote{missing.what(), true, true});
        } catch (const LoadError& error) {
            m_sink.Note(LoadNote{error.what(), true, false});
        } catch (const std::bad_alloc&) {
            m_sink.Note(LoadNote{label + ": not enough memory to read it", true, false});
        }
    }

    DocumentSink& m_sink;
    const LoadControl& m_control;
    bool m_anyEntry = false;
};

}  // namespace

std::function<void()> DocumentSink::Prepare(const std::string& /*name*/,
                                            std::string& /*text*/) const {
    return {};
}

std::string Utf8LinesToText(const std::string& lines) {
    std::string text;
    text.reserve(lines.size() + lines.size() / 16);
    if (IsValidUtf8(lines)) {
        AppendWithCrLf(lines, text);
    } else {
        AppendWithCrLf(SanitizeUtf8(lines), text);
    }
    return text;
}

void ReadDocument(const std::string& path, DocumentSink& sink, const LoadControl& control) {
    Reader(sink, control).Read(KindOfDocument(path), Document{path});
}

void ReadDocumentBytes(const std::string& name, std::string bytes, DocumentSink& sink,
                       const LoadControl& control) {
    Reader(sink, control).Read(KindOfDocument(name), Document{name, &bytes});
}

}  // namespace tallistro
