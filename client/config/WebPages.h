#pragma once

class IWebPageOpener;

// The publisher's web pages of the configuration, opened with the shell. Only http and https
// addresses are opened: the file is installation data, and the shell would run anything else.
bool OpenHomepage();
bool OpenSecondPage();
// Also nothing when the EnableCashItem switch is off.
bool OpenChargePage();

// Whether the address starts with "http://" or "https://" (either case) and has more after it.
bool IsWebAddress(const char* address);

// Opens one address if it is a web address (else traces and answers false); false also when
// the opener failed.
bool OpenWebPage(const char* address);
// Tests hand in an opener instead of the shell (null: the shell again); answers the one replaced.
IWebPageOpener* SetWebPageOpener(IWebPageOpener* opener);
