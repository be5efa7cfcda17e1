#pragma once

// The publisher's web pages of the configuration, opened with the shell. Only http and https
// addresses are opened: the file is installation data, and the shell would run anything else.
bool OpenHomepage();
bool OpenSecondPage();
// Also nothing when the EnableCashItem switch is off.
bool OpenChargePage();

// Whether the address starts with "http://" or "https://" (either case) and has more after it.
bool IsWebAddress(const char* address);
