#pragma once

// Installs the messenger's entries of the client services (pending request, Reset and
// SetMemoPage for the session); Remove takes them out again.
void InstallMessengerServices();
void RemoveMessengerServices();
