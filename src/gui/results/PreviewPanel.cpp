/*
 * Builds the page once: a summary label, a tree over a PreviewModel whose line column a delegate
 * paints, and, for ticking, the replace button whose click is only re-emitted as replaceTicked.
 * Texts come from the language file's Preview section and are reloaded on a language change. add
 * files each run report into the model, in the not-previewed use keeping only records the preview
 * did not show, and the model's tickedChanged drives the summary.
 */
#include "gui/results/PreviewPanel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/Twips.h"
#include "gui/results/PreviewModel.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"
#include "run/ReportEvent.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmProcessingDocuments";

// Every text of this page is read from the language file's Preview section.
QString text(const char16_t* key) {
    return qs(ReadLngValue(u"Preview", key));
}

// A replacement line drawn with its found text struck through and its
// replacement in bold, so both stand out from the context around them.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QStringList parts = index.data(PreviewModel::kPartsRole).toStringList();
        // Document rows give no parts, so they draw as ordinary items.
        if (parts.size() != 4) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The style draws background, selection, check box and focus without text; the text is
        // painted below in pieces.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const bool selected = item.state & QStyle::State_Selected;
        // On a selected row every piece uses the highlight text colour instead of the red and
        // green.
        const QColor plain = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        QFont struck = item.font;
        struck.setStrikeOut(true);
        QFont bold = item.font;
        bold.setBold(true);
        const QString ellipsis(QChar(0x2026));
        // font is a reference to item.font or the two local fonts, which outlive the loop.
        const struct {
            QString text;
            const QFont& font;
            QColor color;
        } pieces[] = {
            {ellipsis + parts[0], item.font, plain},        {parts[1], struck, selected ? plain : QColor(170, 20, 20)},
            {QStringLiteral(" \u2192 "), item.font, plain}, {parts[2], bold, selected ? plain : QColor(0, 110, 40)},
            {parts[3] + ellipsis, item.font, plain},
        };
        painter->save();
        painter->setClipRect(area);
        // Text starts past the focus frame's margin, one pixel in.
        int x = area.left() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        for (const auto& piece : pieces) {
            // Pieces that would start past the right edge are skipped; the clip cuts the one that
            // overruns it.
            if (x > area.right()) break;
            painter->setFont(piece.font);
            painter->setPen(piece.color);
            const QRect rest(x, area.top(), area.right() - x + 1, area.height());
            painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece.text);
            // Each piece advances by its width in its own font, so a bold replacement pushes what
            // follows further right.
            x += QFontMetrics(piece.font).horizontalAdvance(piece.text);
        }
        painter->restore();
    }
};

}  // namespace

PreviewPanel::PreviewPanel(Use use, QWidget* parent) : QWidget(parent), mUse(use) {
    const bool ticking = use == Use::Ticking;
    setObjectName(ticking ? QStringLiteral("panelPreview") : QStringLiteral("panelNotPreviewed"));
    // The model is owned by the panel and ticks only in the ticking use.
    mModel = new PreviewModel(ticking, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(60), twips(60), twips(60), twips(60));
    mSummary = new QLabel;
    mSummary->setObjectName(QStringLiteral("lblPreviewSummary"));
    layout->addWidget(mSummary);

    mTree = new QTreeView;
    mTree->setObjectName(ticking ? QStringLiteral("trvPreview") : QStringLiteral("trvNotPreviewed"));
    mTree->setModel(mModel);
    mTree->setItemDelegateForColumn(PreviewModel::kLineColumn, new LineDelegate(mTree));
    // Every line one text high: the view then lays out only what it shows, however many there are.
    mTree->setUniformRowHeights(true);
    mTree->setAllColumnsShowFocus(true);
    mTree->header()->setStretchLastSection(false);
    mTree->header()->setSectionResizeMode(PreviewModel::kLineColumn, QHeaderView::Stretch);
    mTree->header()->setSectionResizeMode(PreviewModel::kWhereColumn, QHeaderView::ResizeToContents);
    layout->addWidget(mTree, 1);

    auto* buttons = new QHBoxLayout;
    mReplace = new QPushButton;
    mReplace->setObjectName(QStringLiteral("cmdReplaceTicked"));
    mReplace->setMinimumWidth(twips(2115));
    // Usable once the preview has ended (the main window enables it with its start buttons).
    mReplace->setEnabled(false);
    // The not-previewed page has no button; nothing on it is to be approved.
    mReplace->setVisible(ticking);
    buttons->addWidget(mReplace);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(mReplace, &QPushButton::clicked, this, &PreviewPanel::replaceTicked);
    // Every tick change, and each added document, refreshes the summary.
    connect(mModel, &PreviewModel::tickedChanged, this, &PreviewPanel::showSummary);
    // Texts are loaded last, once the model, button and label they fill exist.
    LoadLng();
}

void PreviewPanel::LoadLng() {
    trap("PreviewPanel.LoadLng", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mModel->setTexts({text(u"Heading(0)"), text(u"Heading(1)")}, text(u"Where"), text(u"Omitted"));
        mReplace->setText(text(u"cmdReplaceTicked.caption"));
        mReplace->setToolTip(text(u"cmdReplaceTicked.Hint"));
        showSummary();
    });
}

void PreviewPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) LoadLng();
    QWidget::changeEvent(event);
}

QString PreviewPanel::caption() const {
    return text(mUse == Use::Ticking ? u"TabCaption" : u"TabCaption1");
}

bool PreviewPanel::isEmpty() const {
    return mModel->documentCount() == 0;
}

QString PreviewPanel::startCaption() {
    return text(u"cmdStartPreview.caption");
}

QString PreviewPanel::startHint() {
    return text(u"cmdStartPreview.Hint");
}

void PreviewPanel::add(const ReportEvent& event) {
    // A document the preview could not read gets no approval: the replacing run passes it over.
    if (event.failed) return;
    // Taken before adding, so the first shown document is selected only once.
    const bool first = isEmpty();
    if (mUse == Use::Ticking) {
        mModel->addDocument(event.path, event.records);
    } else {
        // Keeps only the records the preview did not show, each copied whole.
        DocumentRecords notMade;
        for (const ReplacementRecord& r : event.records.listed)
            if (r.notPreviewed) notMade.listed.push_back(r);
        // A document whose lines were all previewed gets no row here.
        if (notMade.listed.empty()) return;
        mModel->addDocument(event.path, std::move(notMade));
    }
    const int shown = mModel->documentCount();
    // Expands the newest shown row so its lines are visible as they arrive.
    if (shown > 0) mTree->expand(mModel->index(shown - 1, 0));
    // The first document to appear becomes current, giving the keyboard a starting row.
    if (first && shown > 0) mTree->setCurrentIndex(mModel->index(0, 0));
}

void PreviewPanel::showSummary() {
    // Fills the caption with the ticked lines, all listed lines and the shown documents; each use
    // reads its own caption key.
    mSummary->setText(qs(fillPlaceholders(
        ReadLngValue(u"Preview", mUse == Use::Ticking ? u"lblPreviewSummary.caption" : u"lblPreviewSummary.Caption1"),
        {{},
         u16(QString::number(mModel->tickedCount())),
         u16(QString::number(mModel->lineCount())),
         u16(QString::number(mModel->documentCount()))})));
}

}  // namespace tarnwick::gui
