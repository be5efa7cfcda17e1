#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/messenger/CGuiPopSendToList.h"
#include "client/popups/messenger/MessengerTexts.h"

#include <cstddef>
#include <cstdint>

struct Product;
class CCharInfo;
class CGuiCtrlCartItem;
class KepGuiEditBox;

// Gives a shop product to another character: the product, its gold and cash cost and what stays,
// a five-line message and a receiver from the chooser. OK tells the owner, the shop screen
// (code 18), which sends the gift.
class CGuiPopGiftItem : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdMint = 2,
        IdCartItem = 3,
        IdGoldSum = 4,
        IdMintSum = 5,
        IdGoldBefore = 6,
        IdMintBefore = 7,
        IdGoldAfter = 8,
        IdMintAfter = 9,
        IdReceiver = 10,
        IdSendTo = 11,
        IdFirstLine = 12,
        BindingCount = 17,
        MemoUnits = 100,
        NotifyConfirmed = 18,
    };

    CGuiPopGiftItem();
    ~CGuiPopGiftItem() override;

    void Destroy() override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    void Reset();
    void SetProduct(Product* product);
    Product* GetProduct() const { return m_product; }
    // The lines joined by line feeds into bufferBytes / 2 characters.
    void GetMemoText(wchar_t* buffer, size_t bufferBytes) const;
    void GetReceiverName(wchar_t* buffer, size_t count) const;

    int32_t GetGoldSum() const { return m_goldSum; }
    int32_t GetCashSum() const { return m_cashSum; }
    int32_t GetGoldAfter() const { return m_goldAfter; }
    int32_t GetCashAfter() const { return m_cashAfter; }
    CGuiPopSendToList& GetChooser() { return m_chooser; }

private:
    void TakeMoney();

    Product* m_product;
    int32_t m_goldSum;
    int32_t m_cashSum;
    int32_t m_gold;
    int32_t m_cash;
    int32_t m_goldAfter;
    int32_t m_cashAfter;
    CCharInfo* m_character;
    CGuiCtrlCartItem* m_cartItem;
    KepGuiEditBox* m_lines[MemoLineCount];
    CGuiPopSendToList m_chooser;
};
