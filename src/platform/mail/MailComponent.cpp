#include "platform/mail/MailComponent.h"

namespace arap {

MailComponent::MailComponent(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("farMail")); }

void MailComponent::SetMachineInfo(const QString& text) { m_machine = text; }

void MailComponent::SetSysID(const QString& sysId) { m_sysId = sysId; }

void MailComponent::Start() { m_started = true; }

void MailComponent::OpenMailList() { m_listShown = true; }

void MailComponent::CloseMailList()
{
    if (!m_listShown) return;
    m_listShown = false;
    emit UnloadMailList();
}

}  // namespace arap
