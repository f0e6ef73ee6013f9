/*
 * Answers modal dialogs from a plan of named handlers. The constructor hooks handle into m_scope;
 * expect queues an entry, handle uses up one for each planned dialog, and leftovers fail the test
 * in verifyPlanUsed, which the destructor also calls.
 */
#include "support/ModalScript.h"

#include <QPrintDialog>
#include <QPrinter>
#include <gtest/gtest.h>

namespace arap::test {

ModalScript::ModalScript() : m_scope([this](QDialog& d) { return handle(d); }) {}

ModalScript::~ModalScript() { verifyPlanUsed(); }

void ModalScript::expect(const QString& name, std::function<int(QDialog&)> handler)
{
    m_plan.push_back({name, std::move(handler)});
}

void ModalScript::expectPrintToPdf(const QString& path)
{
    expect(QStringLiteral("QPrintDialog"), [path](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(path);
        return int(QDialog::Accepted);
    });
}

int ModalScript::handle(QDialog& dialog)
{
    const QString objectName = dialog.objectName();
    const QString className = QString::fromLatin1(dialog.metaObject()->className());
    m_seen.append(objectName.isEmpty() ? className : objectName);
    // The first match wins: entries of one name are used in the order planned, but different names
    // may come in any order.
    for (auto it = m_plan.begin(); it != m_plan.end(); ++it) {
        if (it->name == objectName || it->name == className) {
            // Taken out of the plan before it runs, because a handler may open another modal
            // window that re-enters handle and changes m_plan.
            auto handler = std::move(it->handler);
            m_plan.erase(it);
            return handler(dialog);
        }
    }
    ADD_FAILURE() << "unplanned modal window: " << className.toStdString() << " " << objectName.toStdString();
    return QDialog::Rejected;
}

void ModalScript::verifyPlanUsed()
{
    for (const auto& p : m_plan) ADD_FAILURE() << "planned modal window never came: " << p.name.toStdString();
    // Emptied so that the destructor does not report the same entries again.
    m_plan.clear();
}

}  // namespace arap::test
