/*
 * Keeps the shop's state in one stage object: the preview character, the cart of product indices
 * and the popups of the purchase flows. ToggleProduct sends a product to the handler for its item
 * category, which changes the cart, the look or a preview control. Part changes rebuild the look
 * from the character and the cart, while a card writes its own slot directly. SendWearLook later
 * turns the look into a request. Selection flags live on the catalogue's products rather than
 * here, so cart changes have to keep both in step.
 */
#pragma once

#include "client/data/CCharInfo.h"
#include "client/mapviews/lottery/CGuiPopLottery.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/messenger/CGuiPopGiftItem.h"
#include "client/popups/shop/CGuiPopAskCharPriceType.h"
#include "client/popups/shop/CGuiPopBuyChar.h"
#include "client/popups/shop/CGuiPopBuyItem.h"
#include "client/popups/shop/CGuiPopCouponInput.h"
#include "client/popups/shop/CGuiPopCouponResult.h"
#include "client/popups/shop/CGuiPopProductInfo.h"
#include "client/stages/CStage.h"

#include <cstdint>
#include <vector>

// These classes appear below only as pointers or references, so a declaration is enough. The
// popups and CCharInfo are members by value and need their full headers.
class CGuiCtrlCharCard;
class CGuiCtrlCharStats;
class CGuiCtrlCharacter;
class CGuiCtrlFurniture;
class CGuiCtrlOutDoorHouse;
class CGuiCtrlProductDetail;
class CGuiCtrlShopItem;
class KepGuiRadioButton;
class KepGuiScrollBar;
class KepGuiStatic;
struct ItemHouseDeco;
struct ItemParts;
struct Product;

// The item shop (stage 9): the catalogue by category, tab and page of six cells, a dressed preview
// of the character (the look) that costume parts, cards, pets and decorations are tried on, a cart
// bought at once, single purchases, gifts, coupons and the lottery box's follow-up. The look and
// cart operations are in CShopStage_Cart.cpp.
class CShopStage : public CStage
{
public:
    enum
    {
        IdNotice = 0,
        IdGold = 1,
        IdMint = 2,
        IdMintRefresh = 3,
        IdCharge = 4,
        IdMessenger = 5,
        IdMessengerNotify = 6,
        IdCharName = 7,
        IdCharCard = 8,
        IdCharacter = 9,
        IdPet = 10,
        IdFurniture = 11,
        IdOutdoorHouse = 12,
        IdStats = 13,
        IdDressRoom = 14,
        IdBack = 15,
        // The IdFirst entries start runs of consecutive ids. Six categories take 16 to 21, six
        // character tabs 24 to 29, six character names 30 to 35 and six cells 36 to 41, so raising
        // one of those counts would run into the next id.
        IdFirstCategory = 16,
        IdBuyChar = 22,
        IdCoupon = 23,
        IdFirstCharTab = 24,
        IdFirstCharName = 30,
        IdFirstCell = 36,
        IdTabParts = 42,
        IdTabItems = 49,
        IdTabItemsQuick = 50,
        IdTabItemsTools = 51,
        IdTabItemsCards = 52,
        IdTabPet = 53,
        IdTabHouse = 55,
        IdTabHouses = 57,
        IdTabRecipe = 58,
        IdTabLottery = 61,
        IdScrollBar = 62,
        IdPage = 63,
        IdPrevPage = 64,
        IdNextPage = 65,
        IdBuyCurLook = 66,
        IdRestoreLook = 67,
        IdDetailLeft = 68,
        IdDetailRight = 69,
        // One past the last control id, 69; a control added at the end has to move it.
        BindingCount = 70,

        CategoryCount = 6,
        CategoryParts = 0,
        CategoryItems = 1,
        CategoryPets = 2,
        CategoryHouse = 3,
        CategoryRecipes = 4,
        CategoryLottery = 5,
        CharTabCount = 6,
        CellCount = 6,
        StageLobby = 5,
        StagePocket = 12,
        BgmShop = 5,
        // Serves as the preview pet's match position, as its id when it is added to the match and
        // as the id it is removed by, so these uses must stay equal.
        PetPreviewId = 100,
        // 7015's count is one byte the server reads back signed.
        MaxCartProducts = 127,
        PurchasePauseMs = 1000,
        MoneyWaitMs = 10000,
        // How long the box without buttons of a purchase or gift waits for its answer: the popups'
        // wait for a reply.
        PurchaseAnswerWaitMs = PopupReplyTimeout,

        NotifyNotice = 9,
        NotifyHover = 13,
        NotifyContents = 14,
        NotifySelection = 15,
        NotifyBuyConfirmed = 17,
        NotifyGiftConfirmed = 18,
        NotifyPriceType = 20,
        NotifyBuyLookChecked = 22,
        NotifyBuyOneChecked = 23,
        NotifyGiftChecked = 24,
        NotifyBuyLook = 25,
        NotifyBuyOne = 26,
        NotifyGift = 27,
        NotifyLotteryAsk = 86,
        NotifyLotteryOpen = 87,
    };

    CShopStage();
    ~CShopStage() override;

    void CreateWithId(CGuiWindow* parent, int id) override;
    void Destroy() override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    bool OnPacket(CReceivePacket* packet) override;
    bool FrameMove(float elapsed) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    void SelectCategory(int category);
    void RefreshList();
    void RequestMoney();
    void BuyOne(Product* product);
    void BuyCart();
    void GiveProduct(Product* product);
    void SendBuyCart();
    void SendGift();

    // The look and the cart (CShopStage_Cart.cpp).
    void ResetLook(int characterType);
    void ClearCart();
    void ApplyCartLook();
    // Expects the product's selected flag to hold its new state already: the handlers read the
    // flag to choose between adding and removing, and do not flip it themselves.
    void ToggleProduct(Product* product);
    bool RemoveFromCart(int productIndex);
    void RemoveCharProducts();
    // This and the next two return how many products left the cart, not how many items; a set of
    // three parts counts as one.
    int RemoveConflictingParts(const ItemParts* part);
    int RemoveConflictingDeco(const ItemHouseDeco* deco);
    int RemoveCardsOfType(int cardType);
    bool CartHasCharProduct();
    bool CartLevelOk();
    bool CartHasOwned();
    bool IsLevelEnough(const Product* product);
    bool OwnsProduct(const Product* product);
    // False when nothing was sent.
    bool SendWearLook();

    // The product list a category and tab show; -1 for none.
    static int ListTypeOf(int category, int tab);
    static int ListSubOf(int category, int tab);

    int GetCategory() const { return m_category; }
    // Gives -1 for a category outside 0 to 5, so an unchecked category never indexes the array.
    int GetTab(int category) const { return category >= 0 && category < CategoryCount ? m_tabs[category] : -1; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    int GetListTypeCache() const { return m_listTypeCache; }
    const CCharInfo& GetLook() const { return m_look; }
    const std::vector<int32_t>& GetCart() const { return m_cart; }
    bool IsWearAfterBuy() const { return m_wearAfterBuy; }
    CGuiCtrlShopItem* GetCell(int cell) const { return cell >= 0 && cell < CellCount ? m_cells[cell] : nullptr; }
    CGuiPopBuyItem& GetBuyPopup() { return m_buyItem; }
    CGuiPopGiftItem& GetGiftPopup() { return m_giftItem; }
    CGuiPopBuyChar& GetBuyCharPopup() { return m_buyChar; }
    CGuiPopProductInfo& GetProductInfoPopup() { return m_productInfo; }
    CGuiPopAskCharPriceType& GetPriceTypePopup() { return m_askPriceType; }
    CGuiPopLottery& GetLotteryPopup() { return m_lottery; }
    CGuiPopCouponInput& GetCouponInputPopup() { return m_couponInput; }
    CGuiPopCouponResult& GetCouponResultPopup() { return m_couponResult; }

private:
    void CacheControls();
    void EnableBySwitches();
    void SetEnabled(int id, bool enabled);
    void ShowAndEnable(int id, bool on);
    void ShowHover(Product* product, int cell);
    void CheckBuyOne(Product* product, int step);
    void CheckBuyLook(int step);
    void CheckGift(Product* product);
    bool CheckHouseProduct(const Product* product);
    void OnPurchaseReply(CReceivePacket* packet);
    void OnGiftReply(CReceivePacket* packet);
    void OnCouponReply(CReceivePacket* packet);
    void ShowPurchaseError(int result, bool gift);
    void ApplyLook();
    void ClearFurnitureView();
    void ShowLookOnPlayer();
    bool IsLookOfCurrentChar() const;
    // The four handlers use the product without a null check. ToggleProduct rejects null and picks
    // the handler by category, which also makes their record casts valid, so call them through it.
    void ToggleHouseDeco(Product* product);
    void TogglePet(Product* product);
    void ToggleCard(Product* product);
    void ToggleParts(Product* product);

    int32_t m_listTypeCache;
    int32_t m_category;
    // One tab is kept for each category, so changing category need not lose the others' tabs. The
    // pet and house handlers read m_tabs[m_category], which requires m_category to be within 0 to
    // 5.
    int32_t m_tabs[CategoryCount];
    int32_t m_page;
    int32_t m_pageCount;
    KepGuiStatic* m_gold;
    KepGuiStatic* m_mint;
    KepGuiStatic* m_charName;
    // One entry fewer than CharTabCount: valid indices are 0 to 4, so a loop over the six
    // character tabs cannot use its counter here unchecked.
    KepGuiRadioButton* m_charTabs[CharTabCount - 1];
    KepGuiScrollBar* m_scrollBar;
    CGuiCtrlCharCard* m_charCard;
    CGuiCtrlCharacter* m_character;
    // May be null, as may the furniture and outdoor house controls; the cart code tests each
    // before use and still updates the cart and selections.
    CGuiCtrlCharacter* m_pet;
    CGuiCtrlCharStats* m_stats;
    CGuiCtrlFurniture* m_furniture;
    CGuiCtrlOutDoorHouse* m_outdoorHouse;
    CGuiCtrlShopItem* m_cells[CellCount];
    CGuiCtrlProductDetail* m_detailLeft;
    CGuiCtrlProductDetail* m_detailRight;
    // A working copy, separate from the user's current character. Writing a slot changes only this
    // data; ApplyLook has to follow before the preview player shows it.
    CCharInfo m_look;
    // Product indices, not item indices; one product may hold several items. Order matters,
    // because parts are laid on the look from first to last. An index may fail to resolve in the
    // catalogue, so each lookup is tested for null.
    std::vector<int32_t> m_cart;
    CGuiPopGiftItem m_giftItem;
    CGuiPopBuyItem m_buyItem;
    CGuiPopBuyChar m_buyChar;
    CGuiPopProductInfo m_productInfo;
    CGuiPopAskCharPriceType m_askPriceType;
    CGuiPopLottery m_lottery;
    CGuiPopCouponInput m_couponInput;
    CGuiPopCouponResult m_couponResult;
    bool m_wearAfterBuy;
    // Milliseconds the purchase or gift sent still waits for its answer; 0 while none is awaited.
    float m_answerWaitMs;
};
