/*
 * The Summary dialog shows a RunSummary as read-only fixed-width text beside its SummaryMap. Its
 * buttons copy the figures as tab-separated text and save the map as a PNG. SetSummary keeps the
 * summary, so CopyTable copies the figures currently shown. SaveMap renders the map widget as it
 * is on screen, encodes it and writes it through AtomicFile, reporting any failure in a message.
 */
#include "SummaryDialog.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "AtomicFile.h"
#include "PathExists.h"
#include "ResultOutputs.h"
#include "ShownText.h"
#include "SummaryFormats.h"

namespace tallistro {

namespace {

// The map as PNG bytes; empty when Qt could not make them.
QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Empty is returned on failure, so SaveMap can tell a failure by the size alone.
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}

}  // namespace

SummaryDialog::SummaryDialog(Parts parts, QWidget* parent)
    : QDialog(parent),
      m_parts(parts),
      m_figures(new QPlainTextEdit(this)),
      m_map(new SummaryMap(this)) {
    setObjectName(QStringLiteral("summaryDialog"));
    setWindowTitle(QString::fromUtf8(kSummaryTitle));
    m_figures->setObjectName(QStringLiteral("summaryFigures"));
    m_figures->setReadOnly(true);
    m_figures->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without wrapping, the aligned columns stay lined up, and a narrow window scrolls instead.
    m_figures->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_figures->setMinimumWidth(300);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy =
        buttons->addButton(QString::fromUtf8(kCopySummaryCaption), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copySummary"));
    QPushButton* save =
        buttons->addButton(QString::fromUtf8(kSaveMapCaption), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("saveSummaryMap"));
    connect(copy, &QPushButton::clicked, this, &SummaryDialog::CopyTable);
    connect(save, &QPushButton::clicked, this, &SummaryDialog::SaveMap);
    // The Close button has the reject role, so its rejected signal closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* body = new QHBoxLayout;
    body->addWidget(m_figures, 1);
    // With stretch 1 to 2, the map takes twice the text's share of any extra width.
    body->addWidget(m_map, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

void SummaryDialog::SetSummary(const RunSummary& summary) {
    m_summary = summary;
    m_figures->setPlainText(QString::fromStdString(SummaryText(summary, SummaryColumns::Aligned)));
    m_map->SetSummary(summary);
}

void SummaryDialog::CopyTable() {
    const QString text = QString::fromStdString(SummaryText(m_summary, SummaryColumns::Tabs));
    if (!SetClipboardText(m_parts.clipboard, text)) {
        m_parts.messages.Inform(QStringLiteral("The clipboard is busy. Nothing was copied."));
    }
}

QImage SummaryDialog::MapImage() const {
    // The image takes the widget's current size, so a larger dialog saves a larger map.
    QImage image(m_map->size(), QImage::Format_RGB32);
    m_map->render(&image);
    return image;
}

void SummaryDialog::SaveMap() {
    const QString path = m_parts.dialogs.SaveFile(
        QStringLiteral("Save Map As PNG"), QStringLiteral("PNG Images (*.png);;All Files (*)"));
    if (path.isEmpty()) {
        return;
    }
    if (PathExists(path) &&
        !m_parts.messages.Ask(QStringLiteral("Are you sure you wish to overwrite ") +
                              ShownText(path) + QStringLiteral(" ?"))) {
        return;
    }
    const QByteArray png = PngBytes(MapImage());
    AtomicFile file;
    std::string error;
    const std::string target = QFile::encodeName(path).toStdString();
    // Each step runs only after the one before it succeeded, and a failing step fills error. So
    // error holds the first failure, and no file is opened when encoding failed.
    if (png.isEmpty()) {
        error = target + ": the map could not be made into a PNG image";
    } else if (file.Open(target, error)) {
        if (file.Write(std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                       error)) {
            file.Commit(error);
        }
    }
    if (!error.empty()) {
        m_parts.messages.Inform(QString::fromStdString(error));
    }
}

}  // namespace tallistro
