#pragma once
// The plain-text clipboard. Either operation may fail while another program holds it.

#include <QString>

namespace tallistro {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool Clear() = 0;
    virtual bool SetText(const QString& text) = 0;
};

// The program's own clipboard: failures are real only where the platform reports them.
class QtClipboard final : public Clipboard {
public:
    bool Clear() override;
    bool SetText(const QString& text) override;
};

}  // namespace tallistro
