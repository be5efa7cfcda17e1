#pragma once

// Installs the account's entries of the client services (current character, room user list);
// Remove takes them out again.
void InstallAccountServices();
void RemoveAccountServices();
