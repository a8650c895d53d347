/*
 * Owns every previewed document in run order and keeps a second list of those with any lines
 * listed or omitted, whose positions are the view's top-level rows; an index's internal id tells
 * document rows from line rows, and documentOf maps either to its document. Each document holds a
 * tick flag per listed record and their count, and the model sums lines and ticked lines;
 * tickDocument and tickLine keep all three in step, and approval reads the flags back for the
 * replacing run.
 */
#include "gui/results/PreviewModel.h"

#include "gui/GuiText.h"
#include "localisation/Placeholders.h"
#include "run/Places.h"

namespace tarnwick::gui {
namespace {

QString ellipsis() {
    return QString(QChar(0x2026));
}

// The line as one text, as the command line's report prints it: …before[found → replacement]after…
QString lineText(const ReplacementRecord& r) {
    return ellipsis() + qs(r.before) + QLatin1Char('[') + qs(r.found) + QStringLiteral(" \u2192 ") + qs(r.replacement) +
           QLatin1Char(']') + qs(r.after) + ellipsis();
}

}  // namespace

PreviewModel::PreviewModel(bool tickable, QObject* parent) : QAbstractItemModel(parent), mTickable(tickable) {}

void PreviewModel::setTexts(const QStringList& headings, const QString& where, const QString& omitted) {
    mHeadings = headings;
    mWhere = where;
    mOmitted = omitted;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    // Headings and every shown document row repaint with the new texts.
    if (!mShown.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(mShown.size()) - 1, kColumnCount - 1));
}

void PreviewModel::addDocument(const std::u16string& path, DocumentRecords records) {
    // A repeated path is ignored, so its later report neither replaces the first nor changes the
    // counts.
    if (mByPath.contains(path)) return;
    auto document = std::make_unique<Document>();
    document->path = path;
    document->ticked.assign(records.listed.size(), true);
    document->tickedCount = records.listed.size();
    document->records = std::move(records);
    // The value is the document's position in mDocuments, taken before the push so it is that new
    // last slot.
    mByPath.emplace(path, mDocuments.size());
    Document* added = document.get();
    mDocuments.push_back(std::move(document));
    // A document with nothing listed and nothing omitted stays in mDocuments, so approval still
    // names it with its digest, but it gets no row and adds nothing to the sums.
    if (added->records.listed.empty() && added->records.omitted == 0) return;
    const int row = static_cast<int>(mShown.size());
    // Documents are only ever appended, so the new row is always the last top-level one.
    beginInsertRows({}, row, row);
    mShown.push_back(added);
    endInsertRows();
    mLines += static_cast<int64_t>(added->records.listed.size());
    mTicked += static_cast<int64_t>(added->tickedCount);
    emit tickedChanged();
}

std::shared_ptr<Approval> PreviewModel::approval() const {
    auto approval = std::make_shared<Approval>();
    for (const auto& document : mDocuments) {
        const auto& listed = document->records.listed;
        // Lines exist but none is ticked: the whole document is left out. A document with no
        // listed lines is approved with just its digest.
        if (!listed.empty() && document->tickedCount == 0) {
            approval->leaveOut(document->path);
            continue;
        }
        ApprovedDocument& approved = approval->document(document->path);
        approved.sha256 = document->records.sha256;
        // Every listed record goes in with its tick flag, unticked ones too.
        for (size_t i = 0; i < listed.size(); ++i) approved.add(listed[i], document->ticked[i]);
    }
    return approval;
}

PreviewModel::Document* PreviewModel::documentOf(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    // A document index's row is its shown row; a line index carries that row plus one, so
    // internalId 3 means shown row 2.
    const size_t row = isDocument(index) ? static_cast<size_t>(index.row()) : index.internalId() - 1;
    return row < mShown.size() ? mShown[row] : nullptr;
}

QModelIndex PreviewModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kColumnCount) return {};
    if (!parent.isValid()) return row < documentCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (!isDocument(parent) || parent.column() != 0) return {};
    const Document* document = documentOf(parent);
    if (!document || static_cast<size_t>(row) >= document->records.listed.size()) return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex PreviewModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || isDocument(child)) return {};
    // The child's internalId minus one recovers its document's shown row; the parent is given in
    // column 0, where the children hang.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return documentCount();
    if (!isDocument(parent) || parent.column() != 0) return 0;
    const Document* document = documentOf(parent);
    return document ? static_cast<int>(document->records.listed.size()) : 0;
}

int PreviewModel::columnCount(const QModelIndex&) const {
    return kColumnCount;
}

Qt::CheckState PreviewModel::stateOf(const Document& document) const {
    if (document.tickedCount == 0) return Qt::Unchecked;
    // A document with no listed lines has tickedCount 0 and so shows unchecked.
    return document.tickedCount == document.ticked.size() ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant PreviewModel::documentData(const Document& document, int column, int role) const {
    if (column == kLineColumn) {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
            case kPathRole:
                return qs(document.path);
            case Qt::CheckStateRole:
                return mTickable ? QVariant(stateOf(document)) : QVariant();
            default:
                return {};
        }
    }
    if (role == Qt::DisplayRole) {
        // Ticked over listed, plus the omitted count when there is one: 3 ticked of 5 with 2 more
        // omitted reads "3 / 5 (+2)".
        QString counts = QStringLiteral("%1 / %2").arg(document.tickedCount).arg(document.ticked.size());
        if (document.records.omitted > 0) counts += QStringLiteral(" (+%1)").arg(document.records.omitted);
        return counts;
    }
    // Lines beyond those listed cannot be ticked, so the replacing run does not make them.
    if (role == Qt::ToolTipRole && document.records.omitted > 0)
        return qs(fillPlaceholders(u16(mOmitted), {{}, u16(QString::number(document.records.omitted))}));
    return {};
}

QVariant PreviewModel::lineData(const Document& document, size_t line, int column, int role) const {
    const ReplacementRecord& r = document.records.listed[line];
    if (column == kLineColumn) {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return lineText(r);
            case kPartsRole:
                return QStringList{qs(r.before), qs(r.found), qs(r.replacement), qs(r.after)};
            case Qt::CheckStateRole:
                return mTickable ? QVariant(document.ticked[line] ? Qt::Checked : Qt::Unchecked) : QVariant();
            default:
                return {};
        }
    }
    if (role != Qt::DisplayRole) return {};
    const std::string_view place = placeName(r.place);
    // With no pattern set the default is used; row is stored from 0 and shown from 1, so record
    // row 4 appears as 5.
    return qs(fillPlaceholders(
        u16(mWhere.isEmpty() ? QStringLiteral("%d1 %s #%d2") : mWhere),
        {std::u16string(place.begin(), place.end()), {}, u16(QString::number(r.row + 1)), u16(QString::number(r.n))}));
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    const Document* document = documentOf(index);
    if (!document) return {};
    if (isDocument(index)) return documentData(*document, index.column(), role);
    const auto line = static_cast<size_t>(index.row());
    if (line >= document->records.listed.size()) return {};
    return lineData(*document, line, index.column(), role);
}

void PreviewModel::tickDocument(int shownRow, bool ticked) {
    Document& document = *mShown[static_cast<size_t>(shownRow)];
    // Adjusts the model-wide sum by the difference before tickedCount is overwritten: with 5 lines
    // of which 2 ticked, ticking adds 3 and unticking takes 2.
    mTicked += (ticked ? static_cast<int64_t>(document.ticked.size()) : 0) - static_cast<int64_t>(document.tickedCount);
    document.ticked.assign(document.ticked.size(), ticked);
    document.tickedCount = ticked ? document.ticked.size() : 0;
    const QModelIndex parent = index(shownRow, 0);
    emit dataChanged(parent, index(shownRow, kColumnCount - 1));
    // Every line's box changed, so column 0 of all child rows repaints; a document without lines
    // has none to repaint.
    if (!document.ticked.empty())
        emit dataChanged(index(0, 0, parent), index(static_cast<int>(document.ticked.size()) - 1, 0, parent));
}

void PreviewModel::tickLine(const QModelIndex& line, bool ticked) {
    Document& document = *documentOf(line);
    const auto at = static_cast<size_t>(line.row());
    // An unchanged state returns early; otherwise the counts below would drift by one.
    if (document.ticked[at] == ticked) return;
    document.ticked[at] = ticked;
    const int64_t step = ticked ? 1 : -1;
    document.tickedCount = static_cast<size_t>(static_cast<int64_t>(document.tickedCount) + step);
    mTicked += step;
    emit dataChanged(line, line);
    const QModelIndex parent = line.parent();
    // The parent row repaints across both columns, as its box state and its counts text follow
    // from tickedCount.
    emit dataChanged(parent, index(parent.row(), kColumnCount - 1));
}

bool PreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!mTickable || role != Qt::CheckStateRole || index.column() != kLineColumn || !documentOf(index)) return false;
    // Ticking a partly ticked document ticks all of its lines.
    const bool ticked = value.value<Qt::CheckState>() != Qt::Unchecked;
    if (isDocument(index))
        tickDocument(index.row(), ticked);
    else
        tickLine(index, ticked);
    emit tickedChanged();
    return true;
}

Qt::ItemFlags PreviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the line column carries a box, and only on a tickable model.
    if (mTickable && index.column() == kLineColumn) flags |= Qt::ItemIsUserCheckable;
    if (!isDocument(index)) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Headings come only from setTexts; before it, or past its list, no heading is given.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= mHeadings.size())
        return {};
    return mHeadings.at(section);
}

}  // namespace tarnwick::gui
