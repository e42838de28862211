#include "FilePrinting.h"

#include <functional>
#include <memory>
#include <new>

#include "CommandMessages.h"
#include "FileBytes.h"
#include "OrderedWork.h"

namespace tallistro {

void FilePrinting::Run(const std::vector<InputFile>& files) {
    // The program's pool: a zip among the files reads its entries ahead on the same threads.
    WorkerPool& workers = WorkerPool::Shared();
    if (m_progress != nullptr) {
        // The kept rows' blocks are counted on delivery only.
        m_progress->Follow(
            {m_plan.KeepsRows() ? nullptr : m_printer.SharedBlocksFound(), &m_textRead});
    }
    // The sums go with this object: the ticker stops reading them however the run ends.
    const std::unique_ptr<CommandProgress, void (*)(CommandProgress*)> unfollow(
        m_progress, [](CommandProgress* progress) { progress->Follow({}); });
    OrderedWork<PrintedFile>::Run(
        &workers, files.size(), {4 * (static_cast<std::size_t>(workers.Threads()) + 1)},
        [&](std::size_t i, bool inTurn) { return Read(files[i], inTurn); },
        [&](std::size_t i, PrintedFile& file) { return Deliver(files[i], file); });
}

bool FilePrinting::Printed(bool written) {
    if (!written) {
        m_outputFailed.store(true, std::memory_order_relaxed);
    }
    return written;
}

FilePrinting::PrintedFile FilePrinting::Read(const InputFile& input, bool inTurn) {
    PrintedFile file;
    if (!input.leftOut.empty()) {
        file.outcome.error = input.leftOut;
        return file;
    }
    // In its turn a document is printed at once; otherwise it waits in the file.
    const auto hand = [&](PreparedDocument& document) {
        if (inTurn) {
            Printed(m_printer.Deliver(document));
        } else if (!document.empty()) {
            file.documents.push_back(std::move(document));
        }
    };
    const DocumentTexts texts = [&](const std::string& name, std::string text) {
        file.textBytes += text.size();
        m_textRead.fetch_add(text.size(), std::memory_order_relaxed);
        if (inTurn) {
            Printed(m_printer.Print(name, text));
        } else {
            PreparedDocument document = m_printer.Prepare(name, text);
            hand(document);
        }
        ReuseForNextRead(std::move(text));
    };
    // A zip's entries read ahead on its own workers are prepared there.
    const DocumentPreparer prepare = [&](const std::string& name, std::string& text) {
        // shared: a std::function's target must be copyable
        const std::uint64_t bytes = text.size();
        m_textRead.fetch_add(bytes, std::memory_order_relaxed);
        auto document = std::make_shared<PreparedDocument>(m_printer.Prepare(name, text));
        ReuseForNextRead(std::move(text));
        // Run by this reading, in order: the file is this thread's again.
        return std::function<void()>([&hand, &file, document, bytes] {
            file.textBytes += bytes;
            hand(*document);
        });
    };
    file.outcome = ReadDocuments(input, texts, prepare);
    if (!file.outcome.error.empty()) {
        file.documents.clear();  // nothing of a file that failed is written
    }
    return file;
}

FileOutcome FilePrinting::ReadDocuments(const InputFile& input, const DocumentTexts& texts,
                                        const DocumentPreparer& prepare) {
    LoadControl control;
    control.cancel = &m_outputFailed;
    control.ocr = m_plan.ocr;
    if (!m_plan.KeepsRows()) {
        return ReadCommandInput(input.path, texts, control, prepare);
    }
    // The rows are kept in document order on this thread, so no entry is prepared ahead.
    return ExtractDocumentRows(
        [&](const DocumentTexts& documents) {
            return ReadCommandInput(input.path, documents, control, {});
        },
        m_plan.window, m_plan.records.rule, texts);
}

void FilePrinting::EndFile(RowArena&& rows) {
    const std::size_t before = m_kept.BatchCount();
    m_printer.EndFile(std::move(rows), m_kept);
    // Nothing printed: the streaming printers did not scan, the kept blocks are the summary's
    // (--unique's printer scans and counts all the same).
    if (m_counter == nullptr || m_plan.printTarget != PrintTarget::None || m_plan.records.unique) {
        return;
    }
    // On this thread: the pool's are reading the next files.
    m_counter->Add(
        m_kept.BatchCount() - before,
        [&](std::size_t index) -> const RowArena& { return *m_kept.Batch(before + index); },
        nullptr);
}

void FilePrinting::SayNotes(const std::vector<LoadNote>& notes) {
    for (const LoadNote& note : notes) {
        m_allRead = m_allRead && !note.contentLost;
        if (!note.once || m_saidOnce.insert(note.message).second) {
            Say(note.message);
        }
    }
}

void FilePrinting::Say(const std::string& message) {
    if (m_progress != nullptr) {
        m_progress->Say(message);
    } else {
        PrintError(m_err, message);
    }
}

void FilePrinting::Done(const PrintedFile& file) {
    // The text read, not the file's size: a look-up of each file's size would cost a system
    // call a file, which a folder of small files would notice.
    if (m_progress != nullptr) {
        m_progress->FileDone(m_plan.KeepsRows() ? m_keptBlocks : m_printer.BlocksFound(),
                             file.textBytes);
    }
}

bool FilePrinting::Deliver(const InputFile& input, PrintedFile& file) {
    SayNotes(file.outcome.notes);
    if (m_counter != nullptr && !file.outcome.cancelled) {
        m_counter->CountFile(ResultOf(file.outcome));
    }
    if (m_outputFailed.load(std::memory_order_relaxed)) {
        return false;  // a document printed in its turn could not be written
    }
    if (!file.outcome.error.empty()) {
        m_allRead = false;
        Say(file.outcome.error);
        EndFile(RowArena());
        Done(file);
        return true;
    }
    m_keptBlocks += file.outcome.rows.sources().BlockCount();
    const bool delivered = Printed(DeliverDocuments(input, file));
    Done(file);
    return delivered;
}

bool FilePrinting::DeliverDocuments(const InputFile& input, PrintedFile& file) {
    try {
        for (PreparedDocument& document : file.documents) {
            if (!m_printer.Deliver(document)) {
                return false;
            }
        }
        EndFile(std::move(file.outcome.rows));
    } catch (const std::bad_alloc&) {
        m_allRead = false;
        Say(DescribeOutOfMemory(input.path));
        EndFile(RowArena());
    }
    return true;
}

}  // namespace tallistro
