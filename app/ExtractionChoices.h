#pragma once
// What a run reads from the option lists, at the moment it needs them.

#include <QString>

namespace tallistro {

class ExtractionChoices {
public:
    virtual ~ExtractionChoices() = default;
    virtual QString ModeText() const = 0;
    virtual QString LinesAboveText() const = 0;  // X
    virtual QString LinesBelowText() const = 0;  // Y
    // "Also Find Addresses Written Other Ways": the wider rule beside the plain one.
    virtual bool FindsWiderForms() const = 0;
    // "Read Scans by OCR": images and PDFs without a text layer read by Tesseract.
    virtual bool ReadsScans() const = 0;
};

}  // namespace tallistro
