#include "FileRows.h"

#include <exception>
#include <new>

#include "DocumentReader.h"
#include "FileBytes.h"
#include "FileKind.h"
#include "KeptRowMemory.h"
#include "RowScanner.h"

namespace tallistro {

namespace {

// The most a thread keeps of the buffer that a file's rows grow in.
constexpr std::size_t kKeptRowBufferBytes = 16u << 20;

class ForwardingSink final : public DocumentSink {
public:
    ForwardingSink(const DocumentTexts& texts, const DocumentPreparer& prepare,
                   FileOutcome& outcome)
        : m_texts(texts), m_prepare(prepare), m_outcome(outcome) {}
    void Text(const std::string& name, std::string text) override {
        m_texts(name, std::move(text));
    }
    void Note(LoadNote note) override { m_outcome.notes.push_back(std::move(note)); }
    std::function<void()> Prepare(const std::string& name, std::string& text) const override {
        return m_prepare ? m_prepare(name, text) : std::function<void()>();
    }

private:
    const DocumentTexts& m_texts;
    const DocumentPreparer& m_prepare;
    FileOutcome& m_outcome;
};

// Runs read, turning what it throws into the outcome.
template <typename Read>
FileOutcome Outcome(const std::string& name, const DocumentTexts& texts,
                    const DocumentPreparer& prepare, const Read& read) {
    FileOutcome outcome;
    ForwardingSink sink(texts, prepare, outcome);
    try {
        read(sink);
    } catch (const ToolMissing& missing) {
        outcome.notes.push_back(LoadNote{missing.what(), true, true});  // said once
    } catch (const LoadCancelled&) {
        outcome.cancelled = true;
    } catch (const LoadError& error) {
        outcome.error = error.what();
    } catch (const std::bad_alloc&) {
        outcome.error = DescribeOutOfMemory(name);
    } catch (const std::exception& error) {
        outcome.error = name + ": " + error.what();
    }
    return outcome;
}

}  // namespace

FileOutcome ReadInputFile(const std::string& path, const DocumentTexts& texts,
                          const LoadControl& control, const DocumentPreparer& prepare) {
    return Outcome(path, texts, prepare,
                   [&](DocumentSink& sink) { ReadDocument(path, sink, control); });
}

FileOutcome ReadInputBytes(const std::string& name, std::string bytes, const DocumentTexts& texts,
                           const LoadControl& control, const DocumentPreparer& prepare) {
    return Outcome(name, texts, prepare, [&](DocumentSink& sink) {
        ReadDocumentBytes(name, std::move(bytes), sink, control);
    });
}

FileOutcome ExtractFileRows(const std::string& path, BlockWindow window, const LoadControl& control,
                            StateLineRule rule) {
    return ExtractDocumentRows(
        [&](const DocumentTexts& texts) { return ReadInputFile(path, texts, control); }, window,
        rule);
}

FileOutcome ExtractDocumentRows(const DocumentReading& read, BlockWindow window, StateLineRule rule,
                                const DocumentTexts& then) {
    // A file's rows grow in a buffer the thread keeps from file to file, and are then copied
    // once at their exact size, which is what the caller keeps. Growing each file's rows in
    // fresh memory (and shrinking them after) touched every page two or three times over;
    // new pages are what retained rows cost most, on virtual machines most of all.
    thread_local RowArena growing;
    growing.ClearKeepingCapacity();
    FileOutcome outcome = read([&](const std::string& name, std::string text) {
        growing.BeginDocument(name);
        ScanRows(text, window, growing, RuleForDocument(rule, name));
        if (then) {
            then(name, std::move(text));
        } else {
            ReuseForNextRead(std::move(text));
        }
    });
    if (outcome.error.empty() && !outcome.cancelled) {
        // Copies hold exactly their contents, in the memory for rows that are kept.
        outcome.rows = RowArena(growing, KeptRowMemory());
    }
    if (growing.CapacityBytes() > kKeptRowBufferBytes) {
        growing.Clear();  // a file of many rows does not keep its memory on the thread
    }
    return outcome;
}

}  // namespace tallistro
