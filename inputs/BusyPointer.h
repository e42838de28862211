#pragma once
// The window's hourglass, which doubles as its busy state: long work (a run, a folder import,
// an export) holds it while it works, and removing or clearing input rows refuses while it
// is on. Shown as an application-wide override cursor so no widget's own pointer hides it.
//
// Held by count: each piece of work takes its own Hold and the pointer stays on until the
// last Hold is gone, so work that overlaps (a copy during a save) cannot switch it off early.
// UI thread only.

#include <utility>

namespace tallistro {

class BusyPointer {
public:
    // One piece of work's share of the busy state; released on destruction or Release().
    class Hold {
    public:
        Hold() = default;
        explicit Hold(BusyPointer& owner) : m_owner(&owner) { owner.Acquire(); }
        ~Hold() { Release(); }
        Hold(Hold&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                Release();
                m_owner = std::exchange(other.m_owner, nullptr);
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        bool IsHeld() const { return m_owner != nullptr; }
        void Release() {
            if (BusyPointer* owner = std::exchange(m_owner, nullptr)) {
                owner->Drop();
            }
        }

    private:
        BusyPointer* m_owner = nullptr;
    };

    BusyPointer() = default;
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    [[nodiscard]] Hold Take() { return Hold(*this); }
    bool IsOn() const { return m_holds > 0; }
    int Holds() const { return m_holds; }

private:
    void Acquire();
    void Drop();

    int m_holds = 0;
};

}  // namespace tallistro
