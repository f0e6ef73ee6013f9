#pragma once
// The function guards the dispatcher runs in front of the bad-debt
// functions and cancel closing: an open window comes to the front, the
// period and set-up checks refuse with their messages, the claim is taken
// and the function's first window opens.
namespace arap {

void OpenBadDebtProvision();
void OpenBadDebtOccurrence();
void OpenBadDebtRecovery();
void OpenBadDebtQuery();
// Runs after the dispatcher took system id + "0806".
void OpenCancelClosing();

}  // namespace arap
