#pragma once

// Installs the data models' packet chain of the stage services; Remove takes it out again.
void InstallAccountServices();
void RemoveAccountServices();
