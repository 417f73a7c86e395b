#pragma once

// The saves of the bookings' tests, made through the functions the forms
// call: a fill-up booking fuel additives, an exchange booking an oil and an
// additive, each a new record or the edit of the newest one, worked out from
// what the files hold now.

#include "exchange/PartDefinition.h"
#include "fuellog/FillUp.h"
#include "notes/NoteForm.h"
#include "purchase/PurchaseForm.h"

namespace UsedItems
{
class Ledger;
}
namespace purchase
{
class PurchaseLog;
}

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace bookings
{

inline const QDate kToday(2009, 6, 1);

/// A field's ledger and pick as the form's "一覧から選択" makes it: the
/// candidates of `subCategory`, the one of `section` ticked with `use`.
void pickField(UsedItems::Ledger& ledger, const purchase::PurchaseLog& purchases, const QString& subCategory,
               const QString& stored, const QString& section, int use);
/// The purchase list of the vehicle of `carFile`, loaded as the tab loads it.
void loadPurchases(purchase::PurchaseLog& purchases, const QString& carFile);

/// A purchase of `subCategory` with content enough for every save of a run.
QString Purchase(const QString& section, const QString& subCategory);

/// The generation a record's memo names ("g12"); 0 for none.
int generationOf(const QString& memo);

/// Fuel additives, each one purchase of "燃料添加剤".
extern const QStringList kAdditives;
/// The additives generation `g` picks: a new record two, its edit drops
/// one, changes the other's amount and adds the third.
QHash<QString, int> additivesOf(int g);

/// The next fill-up save of the vehicle of `carFile` (its memo "g<n>"):
/// generation n+1 of the newest record's n, a new record for an odd one and
/// the edit of the newest for an even one. Throws when a step is refused.
void fillUpGeneration(const QString& carFile);

/// A new fill-up of the vehicle of `carFile` with the memo `memo`, booking
/// the additives `uses` names (purchase section → amount), saved as the form
/// saves a new record: named at Clock::now() by the save. Throws as the
/// save raises.
void newFillUp(const QString& carFile, const QString& memo, const QHash<QString, int>& uses);
/// A new purchase of goods `goods` (sub-category "オイル"), and a new note
/// of content `content`, saved as their forms save a new record (the
/// catalogue left out).
void newPurchase(const QString& carFile, const QString& goods);
void newNote(const QString& carFile, const QString& content);

/// What those forms hold for such a save.
fuellog::FillUp::Input newFillUpInput(const QString& memo, const QList<UsedItemRecord>& additives);
purchase::Form::Input purchaseInput(const QString& goods);
notes::Form::Input noteInput(const QString& content);
/// A log without records on a vehicle delivered at 10000 km.
fuellog::FillUp::LogState emptyLog();

extern const QStringList kOils;
extern const QStringList kOilAdditives;

/// The engine oil as delivered: its oil and its additive (bought under
/// ケミカル) are picked; its flushing oil is left empty.
const exchange::DefinitionResult& deliveredOil();
exchange::PartDefinition oilDefinition();

/// The next exchange save of the engine oil in `folder`, as fillUpGeneration.
void exchangeGeneration(const QString& folder, const QString& carFile);

} // namespace bookings
