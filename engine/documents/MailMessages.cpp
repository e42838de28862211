/*
 * Parses one message or an mbox stream with GMime and hands each message's readable content to a
 * visitor. VisitMailMessages opens a stream over the input's bytes or a duplicate of its
 * descriptor and pulls messages one at a time. MessageParts walks each message's MIME tree depth
 * first, entering nested messages, reducing an alternative to one part, keeping named or
 * attachment-marked parts as decoded bytes and text parts as UTF-8 body parts. Ref drops each
 * GObject reference on every exit, throws included.
 */
#include "MailMessages.h"

#include <gmime/gmime.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tallistro {

namespace {

// GMime's own start-up, once for the process (it is not safe to run twice at once).
void StartGMime() {
    // call_once also makes concurrent first callers wait until the start-up has finished.
    static std::once_flag started;
    std::call_once(started, [] { g_mime_init(); });
}

// Owns one reference of a GObject.
template <typename T>
struct Ref {
    T* object;
    explicit Ref(T* owned) : object(owned) {}
    ~Ref() {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* content = g_mime_object_get_content_type(object);
    return content != nullptr && g_mime_content_type_is_type(content, type, subtype);
}

// A part's content with its transfer encoding undone.
std::string DecodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return {};
    }
    // The decoded bytes live in the memory stream's byte array, so they are copied out before
    // `memory` drops its reference.
    Ref<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.object);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.object));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// A text part's text in UTF-8 (GMime converts from the part's charset).
std::string TextOf(GMimeTextPart* part) {
    char* text = g_mime_text_part_get_text(part);
    if (text == nullptr) {
        return {};
    }
    std::string utf8(text);
    g_free(text);
    return utf8;
}

class MessageParts {
public:
    explicit MessageParts(MailMessage& message) : m_message(message) {}

    void Take(GMimeObject* object) {
        if (object == nullptr) {
            return;
        }
        // A message/rfc822 part is read as its inner body, its headers skipped like the outer
        // message's; any other kind of object is ignored.
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            Take(inner != nullptr ? g_mime_message_get_mime_part(inner) : nullptr);
        } else if (GMIME_IS_MULTIPART(object)) {
            TakeMultipart(GMIME_MULTIPART(object));
        } else if (GMIME_IS_PART(object)) {
            TakePart(GMIME_PART(object));
        }
    }

private:
    void TakeMultipart(GMimeMultipart* multipart) {
        const int count = g_mime_multipart_get_count(multipart);
        // count > 0 keeps count - 1 from naming a part that does not exist.
        if (IsType(GMIME_OBJECT(multipart), "multipart", "alternative") && count > 0) {
            // The same body more than once: plain text when it is there, else the last.
            GMimeObject* chosen = g_mime_multipart_get_part(multipart, count - 1);
            // The first text/plain part wins; without one the last part is taken, whatever its
            // type.
            for (int k = 0; k < count; ++k) {
                GMimeObject* part = g_mime_multipart_get_part(multipart, k);
                if (IsType(part, "text", "plain")) {
                    chosen = part;
                    break;
                }
            }
            Take(chosen);
            return;
        }
        for (int k = 0; k < count; ++k) {
            Take(g_mime_multipart_get_part(multipart, k));
        }
    }

    void TakePart(GMimePart* part) {
        const char* filename = g_mime_part_get_filename(part);
        // A file name or attachment mark wins over the type, so a named text/plain part becomes an
        // attachment, not body text.
        if (filename != nullptr || g_mime_part_is_attachment(part)) {
            // An empty file name counts as none; a fresh MessageParts is made per message, so
            // unnamed attachments are attachment-1, attachment-2 and so on within each message.
            std::string name = filename != nullptr && *filename != '\0'
                                   ? filename
                                   : "attachment-" + std::to_string(++m_unnamed);
            // A name is a label here, never a path: its folders are kept as written.
            m_message.attachments.push_back({std::move(name), DecodedContent(part)});
            return;
        }
        if (!GMIME_IS_TEXT_PART(part)) {
            return;  // an inline image, say: nothing to read
        }
        if (IsType(GMIME_OBJECT(part), "text", "html")) {
            // The byte-order mark goes before the UTF-8 text, the form MailBodyPart's page parts
            // hold.
            m_message.body.push_back({true, "\xEF\xBB\xBF" + TextOf(GMIME_TEXT_PART(part))});
        } else if (IsType(GMIME_OBJECT(part), "text", "*")) {
            m_message.body.push_back({false, TextOf(GMIME_TEXT_PART(part))});
        }
    }

    MailMessage& m_message;
    int m_unnamed = 0;
};

GMimeStream* OpenStream(const ArchiveInput& input, const std::string& label) {
    if (input.bytes != nullptr) {
        // GMime copies nothing: the bytes outlive the stream.
        return g_mime_stream_mem_new_with_buffer(input.bytes->data(), input.bytes->size());
    }
    // A duplicate, because the fs stream owns and closes the descriptor it is given; rewound so
    // parsing starts at the first byte.
    const int fd = ::dup(input.fd);
    if (fd < 0) {
        throw LoadError(label + ": " + std::strerror(errno));
    }
    ::lseek(fd, 0, SEEK_SET);
    return g_mime_stream_fs_new(fd);  // owns fd
}

}  // namespace

void VisitMailMessages(const ArchiveInput& input, bool mailbox, const std::string& label,
                       const LoadControl& control,
                       const std::function<void(MailMessage message)>& visit) {
    StartGMime();
    Ref<GMimeStream> stream(OpenStream(input, label));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    g_mime_parser_set_format(parser.object, mailbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    std::size_t number = 0;
    while (!g_mime_parser_eos(parser.object)) {
        // Checked before each message, so a stop takes effect between messages, never inside one.
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        Ref<GMimeMessage> parsed(g_mime_parser_construct_message(parser.object, nullptr));
        // A null message ends the walk even in mid-mailbox; messages already visited stay handed
        // over.
        if (parsed.object == nullptr) {
            break;
        }
        MailMessage message;
        message.number = ++number;
        MessageParts(message).Take(g_mime_message_get_mime_part(parsed.object));
        visit(std::move(message));
        if (!mailbox) {
            break;
        }
    }
    // Reached when the input is empty from the start or its first message cannot be built.
    if (number == 0) {
        throw LoadError(label + (mailbox ? ": not a mailbox that can be read (no message in it)"
                                         : ": not a mail message that can be read"));
    }
}

}  // namespace tallistro
