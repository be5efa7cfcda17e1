/*
 * Hooks the data models' packet handler into the stage services and clears it again.
 */
#include "AccountServices.h"

#include "CStageServices.h"
#include "UserInfo.h"

void InstallAccountServices()
{
    GetStageServices().OnDataPacket = HandleDataModelPacket;
}

void RemoveAccountServices()
{
    GetStageServices().OnDataPacket = nullptr;
}
