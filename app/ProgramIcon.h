#pragma once

#include <QIcon>

namespace tallistro {

// The program's icon: a card of lines with the state line marked.
QIcon ProgramIcon();

}  // namespace tallistro
