#pragma once
// The replacements a preview found, as a two-level tree: the documents, each
// with the replacements it would get (row, place, number and context), every
// line with a tick box. A document's box ticks or unticks all of its lines
// and shows whether some are ticked. What is ticked becomes the approval of
// the replacing run that follows.
//
// Nothing is built per line: the lines are the preview's records, read when
// the view asks for them.
#include <QAbstractItemModel>
#include <QStringList>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/Approval.h"
#include "run/ReplacementRecord.h"

namespace tarnwick::gui {

class PreviewModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { kLineColumn = 0, kWhereColumn = 1, kColumnCount = 2 };
    // A replacement line's four parts for drawing it: before, found,
    // replacement, after (a QStringList).
    static constexpr int kPartsRole = Qt::UserRole + 1;
    // A document line's path (a QString), as the run reported it.
    static constexpr int kPathRole = Qt::UserRole + 2;

    // tickable false: the lines are only listed, without tick boxes.
    explicit PreviewModel(bool tickable, QObject* parent = nullptr);

    // The preview's report of a document: the first report of a path counts.
    // A document the preview could not process is not added (the replacing
    // run passes it over as one the preview did not read).
    void addDocument(const std::u16string& path, DocumentRecords records);

    // The approval of the replacing run: every previewed document with its
    // digest and its ticked lines; a document with lines none of which is
    // ticked is left out as a whole.
    std::shared_ptr<Approval> approval() const;

    // Documents shown (those with replacements), their lines, the ticked ones.
    int documentCount() const { return static_cast<int>(mShown.size()); }
    int64_t lineCount() const { return mLines; }
    int64_t tickedCount() const { return mTicked; }

    // Texts of the current language: column headings, the place column's
    // pattern ("%d1" row, "%s" place, "%d2" number) and the note on lines a
    // document has beyond those listed ("%d").
    void setTexts(const QStringList& headings, const QString& where, const QString& omitted);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The number of ticked lines changed.
    void tickedChanged();

private:
    struct Document {
        std::u16string path;
        DocumentRecords records;
        std::vector<bool> ticked;  // one per listed record, all ticked at first
        size_t tickedCount = 0;
    };

    // internalId: 0 for a document line, the document's shown row + 1 for its replacement lines.
    Document* documentOf(const QModelIndex& index) const;
    bool isDocument(const QModelIndex& index) const { return index.internalId() == 0; }
    Qt::CheckState stateOf(const Document& document) const;
    QVariant documentData(const Document& document, int column, int role) const;
    QVariant lineData(const Document& document, size_t line, int column, int role) const;
    void tickDocument(int shownRow, bool ticked);
    void tickLine(const QModelIndex& index, bool ticked);

    // Every previewed document in run order; shown: those with replacements.
    std::vector<std::unique_ptr<Document>> mDocuments;
    std::vector<Document*> mShown;
    std::unordered_map<std::u16string, size_t> mByPath;
    const bool mTickable;
    int64_t mLines = 0;
    int64_t mTicked = 0;
    QStringList mHeadings;
    QString mWhere;
    QString mOmitted;
};

}  // namespace tarnwick::gui
