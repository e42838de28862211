#pragma once
// The window's hourglass, which doubles as its busy state: long work (a run, a folder import,
// an export) turns it on, and removing or clearing input rows refuses while it is on.
// Shown as an application-wide override cursor so no widget's own pointer hides it.

namespace tallistro {

class BusyPointer {
public:
    BusyPointer() = default;
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    void On();
    void Off();
    bool IsOn() const { return m_on; }

private:
    bool m_on = false;
};

}  // namespace tallistro
