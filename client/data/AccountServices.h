#pragma once

// Installs the account's entries of the client services (current character, room user list)
// and the data models' packet chain of the stage services; Remove takes them out again.
void InstallAccountServices();
void RemoveAccountServices();
