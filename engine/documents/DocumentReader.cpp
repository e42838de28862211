#include "DocumentReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include "AllocatorTuning.h"
#include "ArchiveEntries.h"
#include "DocumentText.h"
#include "FileKind.h"
#include "HtmlText.h"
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

class Reader {
public:
    Reader(DocumentSink& sink, const LoadControl& control) : m_sink(sink), m_control(control) {}

    void File(const std::string& path) {
        switch (KindOfDocument(path)) {
            case DocumentKind::Text:
                m_sink.Text(path, ReadTextFile(path));
                return;
            case DocumentKind::Html:
                m_sink.Text(path, LoadHtmlText(path));
                return;
            case DocumentKind::Pdf:
                Pdf(path, PdfFileText(path, m_control));
                return;
            case DocumentKind::WordDocument:
            case DocumentKind::OpenDocumentText: {
                const Descriptor fd(OpenRegularFile(path));
                m_sink.Text(path, OfficeText(KindOfDocument(path), ArchiveInput{fd.get(), nullptr},
                                             fd.Size(), path, nullptr, m_control));
                return;
            }
            case DocumentKind::Archive: {
                const Descriptor fd(OpenRegularFile(path));
                Archive(ArchiveInput{fd.get(), nullptr}, fd.Size(), path, nullptr, 0);
                return;
            }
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
        try {
            VisitArchiveEntries(
                input, label, budget, m_control,
                [&](const std::string& name, std::string bytes) {
                    Entry(label + "!/" + name, name, std::move(bytes), budget, depth);
                },
                [&](const std::string& message) {
                    m_sink.Note(LoadNote{message, true, false});
                });
        } catch (const ArchiveOverLimit& over) {
            if (over.budget() != &budget) {
                throw;  // an archive around this one is spent: it stops as a whole
            }
            m_sink.Note(LoadNote{over.what(), true, false});
        } catch (const LoadCancelled&) {
            throw;
        } catch (const LoadError& error) {
            if (depth == 0 && !m_anyEntry) {
                throw;  // nothing read: the file itself is the failure
            }
            m_sink.Note(LoadNote{error.what(), true, false});
        }
    }

    // An entry is read like a file of its name; failures become notes so the archive goes on.
    void Entry(const std::string& label, const std::string& name, std::string bytes,
               ArchiveBudget& budget, int depth) {
        m_anyEntry = true;
        try {
            switch (KindOfDocument(name)) {
                case DocumentKind::Text:
                    m_sink.Text(label, DecodeText(std::move(bytes)));
                    return;
                case DocumentKind::Html:
                    m_sink.Text(label, HtmlBytesToText(std::move(bytes), label));
                    return;
                case DocumentKind::Pdf:
                    Pdf(label, PdfBytesText(bytes, m_control, label));
                    return;
                case DocumentKind::WordDocument:
                case DocumentKind::OpenDocumentText:
                    m_sink.Text(label, OfficeText(KindOfDocument(name), ArchiveInput{-1, &bytes},
                                                  bytes.size(), label, &budget, m_control));
                    return;
                case DocumentKind::Archive:
                    if (depth >= m_control.archive.maxDepth) {
                        m_sink.Note(LoadNote{
                            label + ": not opened: archives inside archives are opened " +
                                std::to_string(m_control.archive.maxDepth) + " levels deep",
                            true, false});
                        return;
                    }
                    Archive(ArchiveInput{-1, &bytes}, bytes.size(), label, &budget, depth + 1);
                    return;
            }
        } catch (const ArchiveOverLimit&) {
            throw;
        } catch (const LoadCancelled&) {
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

}  // namespace tallistro
