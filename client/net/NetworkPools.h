#pragma once

// Start-up makes the network pools before the sessions; shutdown destroys them after.
void CreateNetworkPools();
void DestroyNetworkPools();
