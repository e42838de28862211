#pragma once
// The help message: how the extraction works and what the files must contain.

#include <QString>

namespace tallistro {

QString HelpText();

}  // namespace tallistro
