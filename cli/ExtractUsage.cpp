/*
 * Assembles the help text of tallistro-extract from three parts: a fixed block on the inputs and
 * formats, a list of the extraction modes built from kExtractionModes at run time, then a fixed
 * block on the other options, the errors and the exit status. The first block ends with the --mode
 * line and its colon, so the mode list reads as that option's values, and the second block picks
 * up with --above. Both blocks sit in an unnamed namespace, so only code in this file reaches
 * them, and the help lists every entry of the mode table in its order.
 */
#include <string>

#include "ExtractPlan.h"

namespace tallistro {

namespace {

// What the command reads, before the modes.
constexpr char kUsageOfInputs[] =
    "Usage: tallistro-extract [OPTION]... PATH...\n"
    "       tallistro-extract [OPTION]... --files-from LIST [-0] [PATH]...\n"
    "\n"
    "Prints every state line of the given files with the lines around it, one line of\n"
    "output per line taken and an empty line after each block, in input order, as UTF-8.\n"
    "A state line holds a US state or territory code between two spaces, such as \" NH \".\n"
    "\n"
    "PATH     a file, or a folder whose whole tree is read (breadth first, names sorted\n"
    "         case-insensitively; symbolic links to folders are not followed; hidden\n"
    "         files and names starting with ~ are skipped; system folders such as /proc\n"
    "         and /sys are not entered). Only regular files are read. Files ending in\n"
    "         .pdf are converted by tallistro-pdf (on Poppler's library); .docx and .odt give\n"
    "         their body text, then their headers and footers; .doc (Word 97-2003) is\n"
    "         converted by antiword (the Debian package antiword); .rtf gives its text,\n"
    "         then its headers and footers; .pptx and .odp give their slides' text in\n"
    "         order; .epub gives its pages in reading order, each as BOOK!/PAGE; archives\n"
    "         (.zip .tar .tgz .tar.gz .tar.xz .tar.bz2 .tar.zst .7z .rar .cab .iso .cpio .lzh\n"
    "         .lha .xar) are read entry by entry, each by its own name, as ARCHIVE!/ENTRY;\n"
    "         mail (.eml, and mailboxes .mbox .mbx) gives each message's body decoded, as\n"
    "         MAILBOX!/MESSAGE-N, and its attachments by their names; spreadsheets\n"
    "         (.xlsx .xlsm .ods, each sheet as BOOK!/SHEET) and .csv .tsv files give a line\n"
    "         per row, cells joined by tabs, and there a row is also a state line when a\n"
    "         cell holds only a code. Images (.png .jpg .jpeg .tif .tiff) and PDFs\n"
    "         without a text layer are read by OCR (Tesseract, packages tesseract-ocr\n"
    "         tesseract-ocr-eng; a PDF's pages rendered at 300 dpi by pdftoppm, several\n"
    "         pages at once), noted \"FILE: text read by OCR\".\n"
    "         Other files whose extension holds \"htm\" are read as HTML pages, all\n"
    "         others as text; a binary file (NUL and control bytes in its first 64 KB,\n"
    "         not UTF-16) is noted, not read. A PATH of - reads standard input as one\n"
    "         text file.\n"
    "--mode N the extraction mode, 0 to 9 (default 0):\n";

// The options after the modes, and what the command says and ends with.
constexpr char kUsageOfOptions[] =
    "--above X lines above each state line for mode 0 (default 1; below 1 means none)\n"
    "--below Y lines below each state line for mode 0 (default 1; below 1 means none)\n"
    "--ext EXT in folders, read only files matching *.EXT (default: all files); EXT is\n"
    "         written pdf, .pdf or *.pdf, several joined by commas (pdf,docx), and\n"
    "         --ext may be given again: a file matching any of them is read\n"
    "--output FILE  write the rows to FILE as column-aligned text (a \"Results\" header,\n"
    "         cells padded and followed by a tab, CR LF line ends, UTF-8) instead of stdout;\n"
    "         with --format csv or jsonl, write that format to FILE\n"
    "--xlsx FILE    write the rows to FILE as a spreadsheet workbook instead of stdout,\n"
    "         with a second sheet \"Records\": one row per block with the csv columns\n"
    "         (with --unique count and also, whose places all go to a third sheet\n"
    "         \"Copies\"; line, block and count are numbers, every other cell text)\n"
    "         (both may be given; files are replaced only once completely written)\n"
    "--format text|csv|jsonl  what is written (default text: the rows as above).\n"
    "         jsonl: one JSON object per block with file, line (of the state line),\n"
    "         block (its number in the file), name and street (the lines above the\n"
    "         state line that read as the addressee and the delivery line, or empty),\n"
    "         city, state, zip, zip4 (null when absent), flags and lines; non-ASCII\n"
    "         characters are escaped.\n"
    "         csv: RFC 4180, UTF-8, one row per block with the header\n"
    "         file,line,block,name,street,city,state,zip,zip4,flags,text; flags joined\n"
    "         by ';', the\n"
    "         block's lines joined by LF in one cell; every text cell quoted (line,\n"
    "         block and count are numbers). A cell that begins with =,\n"
    "         +, -, @, tab or CR gets a leading ' so a spreadsheet shows it as text\n"
    "         and never runs it as a formula.\n"
    "         Flags: no_zip (no ZIP after the code), zip_state_mismatch (the ZIP's\n"
    "         first three digits are not the code's), capitals (no ZIP and mostly\n"
    "         words in capitals: likely prose), wide (read by the wider rule).\n"
    "--unique leave out a block whose lines equal an earlier block's, ignoring case,\n"
    "         runs of blanks and the characters . , #; in csv and jsonl the first copy\n"
    "         carries count and also (the file:line of the other copies)\n"
    "--strict only blocks whose state line has a ZIP that matches its state\n"
    "--stats  at the end, say on stderr how many files were read, read with notes,\n"
    "         failed and skipped, and how many blocks, distinct blocks and blocks\n"
    "         with a matching ZIP were printed, in all and per state (--stats=json:\n"
    "         as one JSON object)\n"
    "--military  AA, AE and AP (APO/FPO/DPO addresses) count as codes too\n"
    "--wide   also take a line holding a state token, then 1 to 10 separators, then a\n"
    "         ZIP whose first three digits belong to that state: a code in capitals or\n"
    "         title case (NH, Nh), a state's name (Michigan, NEW YORK) or a written\n"
    "         abbreviation (N.H., W. Va., Calif.); separators are space, tab, U+00A0,\n"
    "         &nbsp; and , . ; : \" ' | / ( ) -; the ZIP may start the next line (or the\n"
    "         one after a blank line). Such blocks carry the flag wide; every block of\n"
    "         the plain rule stays as it is\n"
    "--files-from LIST  read the paths from the file LIST, one a line (- reads them\n"
    "         from standard input); they come after the PATHs given\n"
    "-0       the LIST is separated by NUL bytes (as find -print0 writes)\n"
    "--no-ocr read no scans: a PDF without text is noted as such, an image as a binary file\n"
    "--shard K/N  read only the inputs of shard K of N (1 <= K <= N), chosen by a\n"
    "         stable hash of each path as given, listed or walked (an archive stays\n"
    "         whole): N runs with the same arguments read every input exactly once.\n"
    "         Their --format jsonl outputs make one result with\n"
    "         tallistro-extract merge [--unique] [--strict] [--format csv|jsonl]\n"
    "         SHARD.jsonl... (see tallistro-extract merge --help)\n"
    "--progress  show a progress line on stderr (the files found while folders are\n"
    "         walked, then files done of all, blocks so far, MB/s, elapsed time and\n"
    "         an estimate), rewritten in place and cleared at the end; the default\n"
    "         when stderr is a terminal. --no-progress: never\n"
    "--help   show this text\n"
    "--version  show the program's name and version\n"
    "\n"
    "Errors and notes (a PDF without text, an archive cut short) name the file and the\n"
    "reason on stderr; the other files are still read.\n"
    "Exit status: 0 all files read, 1 some file or folder (or archive entry) could not\n"
    "be read, was cut short or was left out for another reason than the rules above,\n"
    "or an output could not be written; 2 usage error.\n";

}  // namespace

// Returns the whole help text, built fresh on each call because its middle part comes from
// kExtractionModes. The parts are joined with no separators of their own: each block and each mode
// line already ends in a newline, so the text ends with the newline after the exit-status sentence
// and needs nothing added before it is printed.
std::string ExtractUsage() {
    // Starts from the inputs block, copied into a std::string so that the mode lines and the
    // options block can be appended to it. Its last line is the --mode line ending in a colon,
    // which the lines added next belong under.
    std::string usage = kUsageOfInputs;
    // Writes one line per element of kExtractionModes, in array order, so the number shown for a
    // mode is its position in that table: the first entry is listed as 0, the second as 1, and so
    // on. An empty table would leave the --mode line with no values under it. The index is a
    // std::size_t, like the table's size(), so the comparison needs no cast.
    for (std::size_t i = 0; i < kExtractionModes.size(); ++i) {
        // Each line is eleven spaces, the index, two spaces, the caption and a newline, which sets
        // the mode lines two columns deeper than the nine-space continuation lines of the options.
        // The caption is made a std::string so that the + chain stays string concatenation. For
        // example, index 3 with the caption "xyz" gives eleven spaces, then "3  xyz", then LF.
        usage += "           " + std::to_string(i) + "  " +
                 std::string(kExtractionModes[i].caption) + "\n";
    }
    // Adds the options block right after the last mode line, with no blank line between them, so
    // --above directly follows the mode list. The operator+ builds a new string, and that string
    // is returned.
    return usage + kUsageOfOptions;
}

}  // namespace tallistro
