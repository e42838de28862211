#pragma once
// Receiver of result rows. The scanner never knows whether rows go to the result list,
// a file writer or stdout.

#include <string_view>

namespace tallistro {

class RowSink {
public:
    virtual ~RowSink() = default;
    // The view is valid only during the call.
    virtual void AppendRow(std::string_view row) = 0;
};

}  // namespace tallistro
