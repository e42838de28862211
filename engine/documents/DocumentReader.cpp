#include "DocumentReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include "AllocatorTuning.h"
#include "ArchiveEntries.h"
#include "FileBytes.h"
#include "FileKind.h"
#include "HtmlText.h"
#include "MemoryBudget.h"
#include "OfficeText.h"
#include "PdfText.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { ::close(m_fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    std::uint64_t Size() const {
        struct stat info {};
        return ::fstat(m_fd, &info) == 0 && info.st_size > 0
                   ? static_cast<std::uint64_t>(info.st_size)
                   : 0;
    }

private:
    int m_fd;
};

std::string ScannedNote(const std::string& name) {
    return name + ": no text in this PDF (a scanned image?)";
}

const char* OfficePart(DocumentKind kind) {
    return kind == DocumentKind::WordDocument ? "word/document.xml" : "content.xml";
}

// The body text of a DOCX or ODT from its zip container.
std::string OfficeText(DocumentKind kind, const ArchiveInput& input, std::uint64_t size,
                       const std::string& label, ArchiveBudget* outer, const LoadControl& control) {
    ArchiveBudget budget(label, size, control.archive, outer);
    std::string xml;
    bool found = false;
    try {
        found = ReadArchiveMember(input, label, OfficePart(kind), budget, control, xml);
    } catch (const ArchiveOverLimit& over) {
        if (over.budget() != &budget) {
            throw;
        }
        throw LoadError(over.what());  // this document alone is stopped
    }
    if (!found) {
        throw LoadError(label + ": not a " +
                        std::string(kind == DocumentKind::WordDocument ? "Word" : "OpenDocument") +
                        " text document (it holds no " + OfficePart(kind) + ")");
    }
    try {
        return Utf8LinesToText(kind == DocumentKind::WordDocument
                                   ? WordXmlToText(std::move(xml))
                                   : OpenDocumentXmlToText(std::move(xml)));
    } catch (const LoadError& error) {
        throw LoadError(label + ": " + error.what());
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

class Reader {
public:
    Reader(DocumentSink& sink, const LoadControl& control) : m_sink(sink), m_control(control) {}

    // A file on disk is opened once: text and pages are read whole and decoded from their
    // bytes; PDFs, word-processor files and archives are read from the open file.
    void File(const std::string& path) {
        const DocumentKind kind = KindOfDocument(path);
        switch (kind) {
            case DocumentKind::Text:
                Bytes(path, kind, ReadFileBytes(path), nullptr, 0);
                return;
            case DocumentKind::Html: {
                // The page's memory is set aside before it is read: one too big is refused
                // unread. (What is not a regular file is refused by the read itself.)
                MemoryBudget::Reservation held;
                struct stat info {};
                if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                    held = ReservePageMemory(static_cast<std::uint64_t>(info.st_size), path);
                }
                std::string bytes = ReadFileBytes(path);
                std::string text = PageText(bytes, path, std::move(held));
                ReuseForNextRead(std::move(bytes));
                m_sink.Text(path, std::move(text));
                return;
            }
            case DocumentKind::Pdf:
                Pdf(path, PdfFileText(path, m_control));
                return;
            case DocumentKind::WordDocument:
            case DocumentKind::OpenDocumentText: {
                const Descriptor fd(OpenRegularFile(path));
                m_sink.Text(path, OfficeText(kind, ArchiveInput{fd.get(), nullptr}, fd.Size(), path,
                                             nullptr, m_control));
                return;
            }
            case DocumentKind::Archive: {
                const Descriptor fd(OpenRegularFile(path));
                Archive(ArchiveInput{fd.get(), nullptr}, fd.Size(), path, nullptr, 0);
                return;
            }
        }
    }

    // One document's bytes, read as its kind says. depth: how many archives hold it (0 for a
    // file); budget: the budget of the archive holding it, or null. Throws as File does.
    void Bytes(const std::string& label, DocumentKind kind, std::string bytes,
               ArchiveBudget* budget, int depth) {
        switch (kind) {
            case DocumentKind::Text:
                m_sink.Text(label, DecodeText(std::move(bytes)));
                return;
            case DocumentKind::Html:
                m_sink.Text(label, PageText(bytes, label));
                return;
            case DocumentKind::Pdf:
                Pdf(label, PdfBytesText(bytes, m_control, label));
                return;
            case DocumentKind::WordDocument:
            case DocumentKind::OpenDocumentText:
                m_sink.Text(label, OfficeText(kind, ArchiveInput{-1, &bytes}, bytes.size(), label,
                                              budget, m_control));
                return;
            case DocumentKind::Archive:
                if (depth > m_control.archive.maxDepth) {
                    m_sink.Note(
                        LoadNote{label + ": not opened: archives inside archives are opened " +
                                     std::to_string(m_control.archive.maxDepth) + " levels deep",
                                 true, false});
                    return;
                }
                Archive(ArchiveInput{-1, &bytes}, bytes.size(), label, budget, depth);
                return;
        }
    }

private:
    void Pdf(const std::string& name, std::string text) {
        if (IsBlankText(text)) {
            m_sink.Note(LoadNote{ScannedNote(name), false, false});
        } else {
            m_sink.Text(name, std::move(text));
        }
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
        try {
            VisitArchiveEntries(
                input, label, budget, m_control,
                [&](const std::string& name, std::string bytes) {
                    const std::string entryLabel = label + "!/" + name;
                    Entry(entryLabel, [&] {
                        Bytes(entryLabel, KindOfDocument(name), std::move(bytes), &budget,
                              depth + 1);
                    });
                },
                [&](const std::string& message) {
                    m_sink.Note(LoadNote{message, true, false});
                },
                &preparer);
        } catch (const ArchiveOverLimit& over) {
            if (over.budget() != &budget) {
                throw;  // an archive around this one is spent: it stops as a whole
            }
            m_sink.Note(LoadNote{over.what(), true, false});
        } catch (const LoadError& error) {
            if (depth == 0 && !m_anyEntry) {
                throw;  // nothing read: the file itself is the failure
            }
            m_sink.Note(LoadNote{error.what(), true, false});
        }
    }

    // The kinds of entry read ahead of their turn: they need nothing of the archives around
    // them. slowOnly: only those that take long whatever their size.
    static bool IsPreparedAhead(DocumentKind kind, bool slowOnly) {
        return kind == DocumentKind::Pdf || kind == DocumentKind::Html ||
               (!slowOnly && kind == DocumentKind::Text);
    }

    // Runs on a worker thread, ahead of the entry's turn: reads an entry of a kind that needs
    // nothing of the archive around it and has the sink prepare its text. The step returned
    // delivers it at the entry's turn, failures included; other kinds are left for their turn.
    // Touches only the sink's Prepare, which is safe on several threads at once.
    std::function<void()> PrepareEntry(const std::string& label, DocumentKind kind,
                                       std::string& bytes, const LoadControl& control) {
        if (!IsPreparedAhead(kind, false)) {
            return {};
        }
        try {
            std::string text = kind == DocumentKind::Text   ? DecodeText(std::move(bytes))
                               : kind == DocumentKind::Html ? PageText(bytes, label)
                                                            : PdfBytesText(bytes, control, label);
            if (kind == DocumentKind::Pdf && IsBlankText(text)) {
                return [this, label] {
                    Entry(label, [&] { m_sink.Note(LoadNote{ScannedNote(label), false, false}); });
                };
            }
            std::function<void()> finish = m_sink.Prepare(label, text);
            if (finish) {
                return [this, label, finish = std::move(finish)] { Entry(label, finish); };
            }
            return [this, label, text = std::move(text)]() mutable {
                Entry(label, [&] { m_sink.Text(label, std::move(text)); });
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
    KeepLargeBlocksForReuse();  // archive entries come and go in large blocks too
    Reader(sink, control).File(path);
}

void ReadDocumentBytes(const std::string& name, std::string bytes, DocumentSink& sink,
                       const LoadControl& control) {
    KeepLargeBlocksForReuse();
    Reader(sink, control).Bytes(name, KindOfDocument(name), std::move(bytes), nullptr, 0);
}

}  // namespace tallistro
