#pragma once
// Outside text as a message box shows it: a file name, a folder, a reason from the system or
// a library, a pattern the user typed. Such text may hold any byte (a file name may hold
// ESC or a line break), so it is escaped as the command's messages are (PrintableText.h):
// control characters as \n, \e, \xHH, bytes that are not UTF-8 as \xHH. Every message that
// quotes outside text takes it through here; the message's own line breaks stay as they are.

#include <QString>
#include <string_view>

namespace tallistro {

QString ShownText(std::string_view bytes);  // a path or reason as bytes
QString ShownText(const QString& text);     // one already decoded (a dialog's answer)

}  // namespace tallistro
