#pragma once

#include "client/config/NotBuiltYetTrace.h"

class CReceivePacket;
class IKepEngine;

// What start-up, shutdown and the command table call that a later issue builds; each traces once
// when used and gives the neutral answer.
