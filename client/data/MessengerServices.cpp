/*
 * Fills the messenger entries of the shared client services with functions that forward to
 * CMessenger, so users of the services need not know that class.
 */
#include "MessengerServices.h"

#include "CClientServices.h"
#include "CMessenger.h"

namespace
{
// The instance is fetched at each call, not when the entries are installed.
bool HasPendingRequest()
{
    return CMessenger::GetInstance()->HasPendingRequest();
}

void ResetMessenger()
{
    CMessenger::GetInstance()->Reset();
}

void SetMemoPage(int box, int page)
{
    CMessenger::GetInstance()->SetMemoPage(box, page);
}
}

void InstallMessengerServices()
{
    CClientServices& services = GetClientServices();
    services.HasPendingMessengerRequest = HasPendingRequest;
    services.ResetMessenger = ResetMessenger;
    services.SetMessengerMemoPage = SetMemoPage;
}

void RemoveMessengerServices()
{
    CClientServices& services = GetClientServices();
    services.HasPendingMessengerRequest = nullptr;
    services.ResetMessenger = nullptr;
    services.SetMessengerMemoPage = nullptr;
}
