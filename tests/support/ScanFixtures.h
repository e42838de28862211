#pragma once
// Scans made at test time: a PDF of gray image pages and no text (as a scanner writes), and a
// PDF whose text pdftoppm renders into the image of a scan.

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace tallistro::test {

struct GrayImage {
    int width = 32;
    int height = 32;
    std::string pixels = std::string(32 * 32, '\x80');  // one byte a pixel, rows top down
};

namespace scan_fixtures {

inline std::string Pdf(const std::vector<std::string>& pageObjects,
                       const std::vector<std::string>& otherObjects) {
    // Objects: 1 catalog, 2 page tree, then the others, then the pages.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    objects.insert(objects.end(), otherObjects.begin(), otherObjects.end());
    std::string kids;
    for (const std::string& page : pageObjects) {
        objects.push_back(page);
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] =
        "<< /Type /Pages /Count " + std::to_string(pageObjects.size()) + " /Kids [" + kids + "] >>";
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        offsets.push_back(out.size());
        out += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

inline std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

}  // namespace scan_fixtures

// A PDF whose every page is one of `images` filling a US letter page, with no text layer.
inline std::string ScannedPdf(const std::vector<GrayImage>& images) {
    std::vector<std::string> others;
    std::vector<std::string> pages;
    for (const GrayImage& image : images) {
        others.push_back(scan_fixtures::Stream(
            "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                std::to_string(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
            image.pixels));
        const std::string imageObject = std::to_string(others.size() + 2);
        others.push_back(scan_fixtures::Stream("", "q 612 0 0 792 0 0 cm /Im Do Q"));
        pages.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                        std::to_string(others.size() + 2) + " 0 R /Resources << /XObject << /Im " +
                        imageObject + " 0 R >> >> >>");
    }
    return scan_fixtures::Pdf(pages, others);
}

// A one-page PDF with `lines` in Helvetica of `points`, from the top left of the page.
inline std::string TextPdf(const std::vector<std::string>& lines, int points) {
    std::string content;
    int y = 700;
    for (const std::string& line : lines) {
        content += "BT /F1 " + std::to_string(points) + " Tf 72 " + std::to_string(y) + " Td (" +
                   line + ") Tj ET\n";
        y -= points * 3 / 2;
    }
    return scan_fixtures::Pdf(
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources "
         "<< /Font << /F1 3 0 R >> >> >>"},
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         scan_fixtures::Stream("", content)});
}

// The pixels of a binary 8-bit PGM (as pdftoppm -gray writes it); empty when it is not one.
inline GrayImage ReadPgm(const std::string& bytes) {
    GrayImage image;
    std::size_t at = 0;
    std::vector<std::string> fields;
    while (fields.size() < 4 && at < bytes.size()) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        }
        const std::size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        }
        fields.push_back(bytes.substr(start, at - start));
    }
    if (fields.size() < 4 || fields[0] != "P5") {
        return {0, 0, {}};
    }
    image.width = std::stoi(fields[1]);
    image.height = std::stoi(fields[2]);
    image.pixels = bytes.substr(at + 1, static_cast<std::size_t>(image.width * image.height));
    return image;
}

}  // namespace tallistro::test
