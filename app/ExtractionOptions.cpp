/*
 * Binds the mode, X and Y combo boxes and two checkable actions to the settings store: a change is
 * written at once, and the start-up restore reads the stored values back into the lists. Restore
 * emits currentIndexChanged even when the index is already selected, so OnModeSelected still runs
 * and shows or hides the X and Y groups. An event filter on X and Y checks, when focus really
 * leaves a list, that its text is a whole number; if not, it informs and pulls focus back. AddMode
 * must fill the mode list before RestoreMode, since a stored index outside the filled list throws
 * StepFailure.
 */
#include "ExtractionOptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <cmath>

#include "ErrorReport.h"
#include "ExternalContract.h"
#include "ExtractionMode.h"

namespace tallistro {

namespace {
const QString kModeKey = QString::fromUtf8(contract::kModeKey);
const QString kAboveKey = QString::fromUtf8(contract::kLinesAboveKey);
const QString kBelowKey = QString::fromUtf8(contract::kLinesBelowKey);
const QString kWiderFormsKey = QString::fromUtf8(contract::kWiderFormsKey);
const QString kReadScansKey = QString::fromUtf8(contract::kReadScansKey);
// X and Y each get entries 0 to this count (eight in all), so an entry's index equals its text,
// which is why the index is what gets stored.
constexpr int kLargestCount = 7;
}  // namespace

bool IsNumericEntry(const QString& text) {
    bool ok = false;
    // toInt accepts only whole numbers, so " 3 " passes while "2.5", "abc" and "" fail.
    text.trimmed().toInt(&ok);
    return ok;
}

ExtractionOptions::ExtractionOptions(Widgets widgets, SettingsStore& settings,
                                     MessageBoxes& messages, QObject* parent)
    : QObject(parent),
      m_widgets(widgets),
      m_settings(settings),
      m_messages(messages),
      m_widerForms(new QAction(QStringLiteral("Also Find Addresses Written Other Ways"), this)),
      m_readScans(new QAction(QStringLiteral("Read Scans by OCR"), this)) {
    m_widerForms->setCheckable(true);
    m_widerForms->setToolTip(
        QStringLiteral("Also take addresses written as \"Detroit, Michigan 48226\", "
                       "\"Washington, D.C. 20549\" or in table cells, when a ZIP of that state "
                       "follows"));
    // Only a stored "1" turns the wider rule on; a missing key reads as "0".
    m_widerForms->setChecked(m_settings.Read(kWiderFormsKey, QStringLiteral("0")) ==
                             QStringLiteral("1"));
    connect(m_widerForms, &QAction::toggled, this, [this](bool checked) {
        m_settings.Write(kWiderFormsKey, checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    m_readScans->setCheckable(true);
    m_readScans->setToolTip(
        QStringLiteral("Read images (.png, .jpg, .tif) and PDFs without a text layer by OCR, "
                       "when Tesseract is installed; its text may hold misread characters"));
    // Any stored value other than "0" leaves OCR on, so a missing or unexpected value means on.
    m_readScans->setChecked(m_settings.Read(kReadScansKey, QStringLiteral("1")) !=
                            QStringLiteral("0"));
    connect(m_readScans, &QAction::toggled, this, [this](bool checked) {
        m_settings.Write(kReadScansKey, checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    for (QComboBox* counts : {&m_widgets.linesAbove, &m_widgets.linesBelow}) {
        for (int count = 0; count <= kLargestCount; ++count) {
            counts->addItem(QString::number(count));
        }
        // Leaves X and Y unselected until their restore; the handlers below are not yet connected,
        // so nothing is stored here.
        counts->setCurrentIndex(-1);
        // The filter below watches focus leaving this list to check its typed text.
        counts->installEventFilter(this);
    }
    connect(&m_widgets.mode, &QComboBox::currentIndexChanged, this,
            &ExtractionOptions::OnModeSelected);
    connect(&m_widgets.linesAbove, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared selection (-1) is not stored, so the last stored value survives.
        if (index >= 0) {
            m_settings.Write(kAboveKey, QString::number(index));
        }
    });
    connect(&m_widgets.linesBelow, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_settings.Write(kBelowKey, QString::number(index));
        }
    });
}

void ExtractionOptions::AddMode(int index) {
    // at() throws std::out_of_range for an index beyond kExtractionModes.
    const ExtractionMode& mode = kExtractionModes.at(static_cast<std::size_t>(index));
    // Adding is not selecting: a combo box selects its first entry by itself, which must
    // neither be stored nor leave the list with a selection before the restore.
    const QSignalBlocker quiet(&m_widgets.mode);
    const int selected = m_widgets.mode.currentIndex();
    m_widgets.mode.addItem(
        QString::fromUtf8(mode.caption.data(), static_cast<qsizetype>(mode.caption.size())));
    m_widgets.mode.setCurrentIndex(selected);
}

void ExtractionOptions::OnModeSelected(int index) {
    if (index < 0) {
        return;
    }
    m_settings.Write(kModeKey, QString::number(index));
    // Whether X and Y show depends on the caption containing "X line", not on the mode's
    // userCounts flag.
    const bool usesCounts = m_widgets.mode.itemText(index).contains(QStringLiteral("X line"));
    m_widgets.aboveGroup.setVisible(usesCounts);
    m_widgets.belowGroup.setVisible(usesCounts);
}

void ExtractionOptions::Restore(QComboBox& list, const QString& key, const QString& defaultValue) {
    const QString stored = m_settings.Read(key, defaultValue);
    bool ok = false;
    const double value = stored.trimmed().toDouble(&ok);
    // Rounds a stored decimal to the nearest entry, e.g. "2.6" gives 3; an unparsable value
    // becomes -1, so the check below fails.
    const double index = ok ? std::nearbyint(value) : -1;
    // Example: for X's eight entries, a stored "8" or "-1" fails and the message gives the range 0
    // to 7.
    if (!ok || index < 0 || index >= list.count()) {
        throw StepFailure(
            QStringLiteral("The stored setting \"%1\" has the value \"%2\", which is not an "
                           "entry of the list (0 to %3).")
                .arg(key, stored)
                .arg(list.count() - 1));
    }
    const int wanted = static_cast<int>(index);
    // setCurrentIndex emits nothing when the index is unchanged, so without this the setting would
    // not be rewritten and the group visibility not set.
    if (list.currentIndex() == wanted) {
        emit list.currentIndexChanged(wanted);  // a restore always counts as a selection change
    } else {
        list.setCurrentIndex(wanted);
    }
}

void ExtractionOptions::RestoreMode() {
    Restore(m_widgets.mode, kModeKey, QStringLiteral("0"));
}
void ExtractionOptions::RestoreLinesAbove() {
    Restore(m_widgets.linesAbove, kAboveKey, QStringLiteral("1"));
}
void ExtractionOptions::RestoreLinesBelow() {
    Restore(m_widgets.linesBelow, kBelowKey, QStringLiteral("1"));
}

namespace {

// True while the focus is on the list, inside it, or in its own drop-down.
bool FocusStaysWithList(const QComboBox& list) {
    // With no focused widget at all, focus has left the list.
    const QWidget* now = QApplication::focusWidget();
    if (now == nullptr) {
        return false;
    }
    if (now == &list || list.isAncestorOf(now)) {
        return true;
    }
    // The view's window counts only when it is separate from the list's window; otherwise every
    // widget in the main window would pass as inside the drop-down.
    const QWidget* popup = list.view() != nullptr ? list.view()->window() : nullptr;
    return popup != nullptr && popup != list.window() && (now == popup || popup->isAncestorOf(now));
}

}  // namespace

bool ExtractionOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* list = qobject_cast<QComboBox*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down or switching windows is not leaving the list. Opening moves the
        // focus twice (to the popup, then to its view, with another reason), so the test is
        // where the focus went, not only why.
        if (list != nullptr && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason && !FocusStaysWithList(*list) &&
            !IsNumericEntry(list->currentText())) {
            // The message repeats each time focus leaves while the text is not a whole number.
            m_messages.Inform(QStringLiteral("Must be a numeric entry."));
            list->setFocus(Qt::OtherFocusReason);
        }
    }
    // Returning the base result does not consume the event, so the combo box still receives the
    // focus-out.
    return QObject::eventFilter(watched, event);
}

}  // namespace tallistro
