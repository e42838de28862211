/*
 * Builds the help message as one string: fixed prose on how lines around a state abbreviation line
 * are extracted, then a paragraph on the further document kinds read and the result list's context
 * menu, then a contact line. Paragraphs are separated by pairs of carriage returns.
 */
#include "HelpText.h"

#include "ProductInfo.h"
#include "ResultListCommands.h"

namespace tallistro {

namespace {

// The documents read besides text and HTML, and the result list's context menu, named by the
// menu's own captions.
QString DocumentsAndResultMenu() {
    // The placeholders are filled by position from the captions ResultListCommands uses for its
    // menu, so the help names exactly what the menu shows; %6, the summary caption, appears in the
    // text before %4 and %5 but is still the sixth argument.
    return QStringLiteral(
               "PDF, Word (.docx, .doc), RTF, OpenDocument (.odt, .odp), PowerPoint (.pptx) and "
               "EPUB files are read for their text, mail (.eml, .mbox) for its messages and "
               "attachments, spreadsheets (.xlsx, .ods, .csv, .tsv) row by row, where a cell "
               "holding only a state code makes a state line, and archives (.zip, .tar, .tar.gz, "
               ".tgz, .tar.xz, .tar.bz2, .tar.zst, .7z, .rar, .iso and more) file by file; scans "
               "(images, and PDFs without text) are read by OCR when Tesseract is installed. "
               "Right-click the results for \"%1\", \"%2\", \"%3\", \"%6\" (the counts and a "
               "map of the states), and \"%4\" or \"%5\" for the block under the pointer.\r\r")
        .arg(QString::fromUtf8(kSaveCsvAction), QString::fromUtf8(kRemoveDuplicatesAction),
             QString::fromUtf8(kRemoveUnmatchedAction), QString::fromUtf8(kOpenSourceAction),
             QString::fromUtf8(kCopySourceAction), QString::fromUtf8(kSummaryAction));
}

}  // namespace

QString HelpText() {
    // The fixed paragraphs come first, the menu paragraph is joined after them, and the contact
    // page constant closes the message with no break before it.
    return QStringLiteral(
               "This software is designed to work with US contacts with known state abbreviations "
               "in them.\r\r"
               "The algorithm for this software is:\r\r"
               "1. Search inside all files for two letters surrounded by a space on both sides.\r"
               "2. If these two letters are known US state abbreviations (NH, MA, etc.) then "
               "remember this line number.\r"
               "3. Extract X number of lines above the 'state abbreviation line'.\r"
               "4. Extract Y number of lines below the 'state abbreviation line'.\r\r"
               "In other words, your files need to contain state abbreviations in order to "
               "extract.\r\r"
               "If you are working with HTML files, this software may run slowly and freeze but "
               "you just need to "
               "wait patiently. You can convert the HTML files to text files if the software runs "
               "too slow.\r\r") +
           DocumentsAndResultMenu() +
           QStringLiteral("Questions? Please contact Team Marrowfen at ") +
           QString::fromUtf8(kContactPage);
}

}  // namespace tallistro
