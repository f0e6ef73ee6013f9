#pragma once
// The opening card of the side's commercial notes ("期初单据录入"): bank
// ("50") and commercial ("51") acceptance notes, a head alone, over the
// note service ApNoteBO. The note number is typed and stays as saved; a
// save signs the note as an opening balance in one write, a delete takes
// the sign back with it. A person entered fills in the department.
#include "opening/windows/QcCard.h"
#include "platform/docsvc/note/ApNoteBO.h"

#include <QDomDocument>
#include <memory>

namespace arap {

class frmQcNote : public QcCard {
    Q_OBJECT
public:
    explicit frmQcNote(QWidget* parent = nullptr);
    ~frmQcNote() override;

    // L5-L12 for a note: location 0 the note LinkID (a blank card while
    // adding), 1-4 first, previous, next, last.
    bool LoadQcVouch(int location) override;
    bool LoadQcNote(int location) { return LoadQcVouch(location); }
    bool CheckQcUntouched(QString&) override { return true; }
    void ButtonClick(const QString& key) override;

    ApNoteBO& service() { return *m_bo; }

    // --- the card control's events
    void headCellCheck(const QString& key, QString& value, int& cancel) override;
    void headReference(const QString& key, QString& text) override;
    void headList(const QString& key, QStringList& items) override;

private:
    bool initService(QString& err) override;
    void enableNumberField() override;
    bool writeOpening(bool modify, QString& text) override;
    bool deleteOpening(QString& text) override;
    void cardTools() override;
    qint64 helpContext() const override;
    void templatesLoaded() override;
    void copyShown() override;
    void showTemplateChoice(int index) override;

    void applyTemplate(int vtId);
    // The head as the service handed it back, every field on the card but
    // the one being edited (a field the service emptied too).
    void showHead(const QDomDocument& head, const QString& editing);
    void referHead(const QString& key, QString& text);
    bool ar() const;

    std::unique_ptr<ApNoteBO> m_bo;
    QDomDocument m_head;
};

}  // namespace arap
