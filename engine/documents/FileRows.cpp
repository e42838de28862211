#include "FileRows.h"

#include "DocumentReader.h"
#include "RowScanner.h"

namespace tallistro {

RowArena ExtractFileRows(const std::string& path, BlockWindow window, const LoadControl& control,
                         std::vector<LoadNote>* notes) {
    class ScanningSink final : public DocumentSink {
    public:
        ScanningSink(BlockWindow window, std::vector<LoadNote>* notes)
            : m_window(window), m_notes(notes) {}
        void Text(const std::string& name, std::string text) override {
            m_rows.BeginDocument(name);
            ScanRows(text, m_window, m_rows);
        }
        void Note(LoadNote note) override {
            if (m_notes != nullptr) {
                m_notes->push_back(std::move(note));
            }
        }
        RowArena m_rows;

    private:
        BlockWindow m_window;
        std::vector<LoadNote>* m_notes;
    } sink(window, notes);
    ReadDocument(path, sink, control);
    sink.m_rows
        .ShrinkToFit();  // done here, on the worker, so the result list can keep the batch as it is
    return std::move(sink.m_rows);
}

}  // namespace tallistro
