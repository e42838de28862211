#pragma once
// The messages of a mail file, parsed as MIME by GMime: a single message (.eml) or a mailbox
// in the mbox format (.mbox, .mbx), read one message at a time so a mailbox of any number of
// messages streams. Of each message the reader takes what a person reads: the text parts
// decoded (quoted-printable, base64) and converted from their charsets to UTF-8, the HTML
// parts as pages, and the attachments (a part with a file name, or one marked as an
// attachment) as documents of their own names. The headers are left out; of a
// multipart/alternative, the plain text is taken, or else the last part understood.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveEntries.h"
#include "LoadControl.h"

namespace tallistro {

struct MailAttachment {
    std::string name;   // its file name, or "attachment-K" for one without
    std::string bytes;  // its content, transfer encoding undone
};

// A part of a message's body, in the message's order.
struct MailBodyPart {
    bool page = false;  // an HTML part (UTF-8 with its byte-order mark), else plain text
    std::string utf8;
};

struct MailMessage {
    std::size_t number = 0;  // 1 for a mailbox's first message
    std::vector<MailBodyPart> body;
    std::vector<MailAttachment> attachments;
};

// Hands each message of the input to `visit`, in order (a mailbox when `mailbox`, else the
// one message). Throws LoadError("LABEL: reason") when the input holds no message, and
// LoadCancelled between messages when the load is stopped.
void VisitMailMessages(const ArchiveInput& input, bool mailbox, const std::string& label,
                       const LoadControl& control,
                       const std::function<void(MailMessage message)>& visit);

}  // namespace tallistro
