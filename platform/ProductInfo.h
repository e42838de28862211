#pragma once
// Names and addresses the program shows. Each lives here once.

namespace tallistro {

inline constexpr char kProductTitle[] = "Tallistro";
inline constexpr char kOrganisation[] = "Marrowfen";
// Where error reports ask users to send a screenshot.
inline constexpr char kSupportAddress[] = "support@marrowfen.example";
// The contact page named at the end of the help text.
inline constexpr char kContactPage[] = "https://www.marrowfen.example/contact";

}  // namespace tallistro
