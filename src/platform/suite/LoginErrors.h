#pragma once
// Last-error numbers of the login. 100 is the one the shell tests by
// number (the user cancelled); the others come with their own text.
namespace arap::loginerr {

inline constexpr int None = 0;
inline constexpr int Cancelled = 100;
inline constexpr int NoDialog = 101;
inline constexpr int BadCredentials = 1001;
inline constexpr int UserDisabled = 1002;
inline constexpr int AccountSetDenied = 1003;
inline constexpr int DateOutsideYear = 1004;
inline constexpr int NoAccountSet = 1005;
inline constexpr int BadTicket = 1006;
inline constexpr int SystemDatabase = 1007;
inline constexpr int AccountDatabase = 1008;
inline constexpr int NotLoggedIn = 1009;
inline constexpr int BadPortalText = 1010;
inline constexpr int NoRight = 2001;
inline constexpr int ClaimConflict = 2002;
inline constexpr int ClaimHeld = 2003;
inline constexpr int ClaimNotHeld = 2004;
inline constexpr int SessionLost = 2005;

}  // namespace arap::loginerr
