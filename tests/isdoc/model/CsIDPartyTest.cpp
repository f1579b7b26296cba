// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDParty.h"

#include "IsDocTestFactory.h"
#include "IsDocTestObjects.h"
#include "isdoc/model/CsGenericIsDocException.h"
#include "isdoc/model/CsIDCustomer.h"
#include "isdoc/model/CsIDSupplier.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace
{

// The five parts of a party, in the order the party adopts them.
std::vector<CsIsDocBase*> PartsOf(CsPartyPtr party)
{
    // The handles returned by the getters convert to raw pointers and are gone when the function
    // returns. The result stays usable because the party itself holds the parts.
    return {party->GetPerson(), party->GetAddress(), party->GetRegister(), party->GetTaxScheme(),
            party->GetTaxSchemeSk()};
}

// Every object of a party tree: the party and its five parts.
void Collect(CsPartyPtr party, std::set<CsIsDocBase*>& objects)
{
    // Inserting into a set counts a shared object once, so callers can detect sharing from the
    // size alone.
    objects.insert(party.Ptr());
    for (CsIsDocBase* part : PartsOf(party))
    {
        objects.insert(part);
    }
}

} // namespace

TEST(CsIDPartyTest, NewPartyHoldsFiveOwnParts)
{
    CsPartyPtr party;
    EXPECT_EQ(party->GetFragmentType(), IsDocTypes::Party);
    EXPECT_TRUE(party->GetName().IsEmpty());
    EXPECT_TRUE(party->GetId().IsEmpty());
    std::set<CsIsDocBase*> distinct;
    for (CsIsDocBase* part : PartsOf(party))
    {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(ParentOf(part), party.Ptr());
        distinct.insert(part);
    }
    // Five distinct pointers mean that the two tax schemes, although of the same type, are
    // separate objects.
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_NE(party->GetTaxScheme().Ptr(), party->GetTaxSchemeSk().Ptr());
}

TEST(CsIDPartyTest, NewCustomerHasThreeDistinctPartyTrees)
{
    CsCustomerPtr customer;
    CsSupplierPtr supplier;
    EXPECT_EQ(customer->GetFragmentType(), IsDocTypes::Customer);
    EXPECT_EQ(supplier->GetFragmentType(), IsDocTypes::Supplier);

    std::set<CsIsDocBase*> objects;
    for (CsPartyPtr party :
         {customer->GetAccountingParty(), customer->GetInvoicingParty(), customer->GetDeliveryParty()})
    {
        EXPECT_EQ(ParentOf(party), customer.Ptr());
        Collect(party, objects);
    }
    // Each party tree has six objects, the party and its five parts, so three trees give 18 and
    // the customer itself makes 19. A part shared between two parties would lower the sum.
    EXPECT_EQ(objects.size() + 1, 19u);

    // The set is emptied so that the supplier is counted alone: two trees of six objects plus the
    // supplier make 13.
    objects.clear();
    Collect(supplier->GetAccountingParty(), objects);
    Collect(supplier->GetInvoicingParty(), objects);
    EXPECT_EQ(objects.size() + 1, 13u);
    EXPECT_EQ(ParentOf(supplier->GetInvoicingParty()), supplier.Ptr());
}

TEST(CsIDPartyTest, AttachRules)
{
    CsPartyPtr party;
    CsSupplierPtr supplier;
    CsCustomerPtr customer;
    CsPersonPtr person;
    CsAddressPtr address;
    CsRegisterPtr registerEntry;
    CsTaxSchemePtr taxScheme;

    // The raw pointers borrow from the handles declared above, which live until the end of the
    // test.
    struct Case
    {
        const char* name;
        CsIsDocBase* child;
        CsIsDocBase* parent;
        int accepted;
    };
    // A party needs a supplier or a customer above it, and the parts of a party need a party;
    // neither accepts a missing parent. Suppliers and customers do accept a null parent, and a
    // supplier may even hang under a party. The "party under party" row uses one object on both
    // sides.
    const Case cases[] = {
        {"party under supplier", party, supplier, 1},
        {"party under customer", party, customer, 1},
        {"party without parent", party, nullptr, 0},
        {"party under party", party, party, 0},
        {"address under party", address, party, 1},
        {"address under customer", address, customer, 0},
        {"address without parent", address, nullptr, 0},
        {"person under party", person, party, 1},
        {"person under customer", person, customer, 0},
        {"register under party", registerEntry, party, 1},
        {"register under supplier", registerEntry, supplier, 0},
        {"tax scheme under party", taxScheme, party, 1},
        {"tax scheme under address", taxScheme, address, 0},
        {"supplier without parent", supplier, nullptr, 1},
        {"supplier under a party", supplier, party, 1},
        {"customer without parent", customer, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AcceptsParent(c.child, c.parent), c.accepted);
    }

    try
    {
        // The customer is the parent on offer and the person is the child that has to refuse it.
        // This reaches the rule from the table through SetParent, where a refusal becomes an
        // exception with code 203 instead of a 0.
        customer->SetParent(person);
        FAIL() << "a person accepted a customer";
    }
    catch (CsGenericIsDocException* e)
    {
        EXPECT_EQ(e->m_iErrorCode, 203);
        // The exception was thrown by pointer, so whoever catches it has to delete it.
        e->Delete();
    }
}

TEST(CsIDPartyTest, PartSetterIgnoresEmptyHandleAndAdoptsOtherwise)
{
    CsPartyPtr party;
    // This extra handle keeps the first person alive after it is replaced, so its address and
    // reference count can still be examined.
    CsPersonPtr oldPerson = party->GetPerson();
    party->SetFilled();

    // An empty handle changes nothing: the old person stays and both marks survive, so a party is
    // never left without a person this way.
    party->SetPerson(CsPersonPtr(nullptr));
    EXPECT_EQ(party->GetPerson().Ptr(), oldPerson.Ptr());
    EXPECT_EQ(party->IsFilled(), 1);
    EXPECT_EQ(party->IsValid(), 1);

    CsPersonPtr newPerson;
    newPerson->SetName("Jan Novák");
    // A real person is stored as the same object, not as a copy. It gets the party as its parent,
    // and the party loses its filled mark.
    party->SetPerson(newPerson);
    EXPECT_EQ(party->GetPerson().Ptr(), newPerson.Ptr());
    EXPECT_STREQ(party->GetPerson()->GetName(), "Jan Novák");
    EXPECT_EQ(ParentOf(newPerson), party.Ptr());
    EXPECT_EQ(party->IsFilled(), 0);
    // A count of 1 leaves the local handle as the sole holder, so the party released its reference
    // when the person was replaced.
    EXPECT_EQ(oldPerson->GetRefCount(), 1);

    CsCustomerPtr customer;
    CsPartyPtr delivery;
    // The party setters of customer and supplier follow the same adoption rule: the object passed
    // in is kept and linked to its new owner.
    customer->SetDeliveryParty(delivery);
    EXPECT_EQ(ParentOf(delivery), customer.Ptr());
    CsSupplierPtr supplier;
    CsPartyPtr accounting;
    supplier->SetAccountingParty(accounting);
    EXPECT_EQ(supplier->GetAccountingParty().Ptr(), accounting.Ptr());
    EXPECT_EQ(ParentOf(accounting), supplier.Ptr());
}

TEST(CsIDPartyTest, ValueSettersMarkTheObjectChanged)
{
    CsPartyPtr party;
    CsAddressPtr address = party->GetAddress();
    CsRegisterPtr registerEntry = party->GetRegister();
    CsTaxSchemePtr taxScheme = party->GetTaxScheme();
    CsPersonPtr person = party->GetPerson();

    struct Case
    {
        const char* name;
        CsIsDocBase* object;
        // The closures capture the handles by reference, so they may run only while this test's
        // locals exist.
        std::function<void()> set;
    };
    // Each row pairs a setter with the object whose marks it has to clear. A setter on a part is
    // checked on that part, not on the party above it.
    const Case cases[] = {
        {"party name", party, [&] { party->SetName("Alfa"); }},
        {"party id", party, [&] { party->SetId("12345678"); }},
        {"party user id", party, [&] { party->SetUserId("u"); }},
        {"party catalog id", party, [&] { party->SetCatalogFirmIdentification("c"); }},
        {"person email", person, [&] { person->SetEmail("a@b.cz"); }},
        {"person phone", person, [&] { person->SetPhone("+420"); }},
        {"address street", address, [&] { address->SetStreetName("Dlouhá"); }},
        {"address country", address, [&] { address->SetCountryIdCode("CZ"); }},
        {"register keeper", registerEntry, [&] { registerEntry->SetRegisterKeeper("MS Praha"); }},
        {"register date", registerEntry, [&] { registerEntry->SetRegistrationDate(COleDateTime()); }},
        {"register preformatted", registerEntry, [&] { registerEntry->SetPreformatted("C 1234"); }},
        {"tax scheme", taxScheme, [&] { taxScheme->SetTaxScheme("VAT"); }},
        {"tax company id", taxScheme, [&] { taxScheme->SetCompanyId("CZ12345678"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rows share objects, so the marks are set again before each one. Without this, the second
        // party row would start from marks already cleared by the first and would pass whatever
        // its setter did.
        c.object->SetFilled();
        c.set();
        EXPECT_EQ(c.object->IsFilled(), 0);
        EXPECT_EQ(c.object->IsValid(), 0);
    }
    EXPECT_STREQ(address->GetStreetName(), "Dlouhá");
    EXPECT_STREQ(taxScheme->GetCompanyId(), "CZ12345678");
    EXPECT_STREQ(registerEntry->GetPreformatted(), "C 1234");
}

TEST(CsIDPartyTest, SelectPerformattedIsBookkeeping)
{
    CsRegisterPtr registerEntry;
    EXPECT_EQ(registerEntry->IsPerformattedSelected(), 0);
    registerEntry->SetFilled();
    // The selection is kept as a yes or no: 5 reads back as 1. Unlike the value setters, this call
    // leaves the filled and valid marks alone.
    registerEntry->SelectPerformatted(5);
    EXPECT_EQ(registerEntry->IsPerformattedSelected(), 1);
    EXPECT_EQ(registerEntry->IsFilled(), 1);
    EXPECT_EQ(registerEntry->IsValid(), 1);
    registerEntry->SelectPerformatted(0);
    EXPECT_EQ(registerEntry->IsPerformattedSelected(), 0);
}

TEST(CsIDPartyTest, CopySharesNoPartWithItsSource)
{
    CsCustomerPtr source;
    // The values sit at different depths, on the party, on its address and on a register, so a
    // clone that copied just the top level would be noticed.
    source->GetAccountingParty()->SetName("Odběratel a.s.");
    source->GetAccountingParty()->GetAddress()->SetCityName("Brno");
    source->GetDeliveryParty()->GetRegister()->SelectPerformatted(1);

    CsCustomerPtr copy = source.Clone();
    std::set<CsIsDocBase*> sourceObjects;
    std::set<CsIsDocBase*> copyObjects;
    // All 18 objects of the source's three party trees are gathered first, so that each object of
    // the copy can be looked up among them.
    for (CsPartyPtr party : {source->GetAccountingParty(), source->GetInvoicingParty(), source->GetDeliveryParty()})
    {
        Collect(party, sourceObjects);
    }
    for (CsPartyPtr party : {copy->GetAccountingParty(), copy->GetInvoicingParty(), copy->GetDeliveryParty()})
    {
        EXPECT_EQ(ParentOf(party), copy.Ptr());
        for (CsIsDocBase* part : PartsOf(party))
        {
            // Parents are checked on both levels: the copied parties name the copied customer, and
            // the copied parts name their own copied party.
            EXPECT_EQ(ParentOf(part), party.Ptr());
        }
        Collect(party, copyObjects);
    }
    for (CsIsDocBase* object : copyObjects)
    {
        EXPECT_EQ(sourceObjects.count(object), 0u);
    }

    EXPECT_STREQ(copy->GetAccountingParty()->GetName(), "Odběratel a.s.");
    EXPECT_STREQ(copy->GetAccountingParty()->GetAddress()->GetCityName(), "Brno");
    EXPECT_EQ(copy->GetDeliveryParty()->GetRegister()->IsPerformattedSelected(), 1);

    // Distinct addresses alone do not prove separate data, so a city written into the copy is
    // checked against the source, which must still say Brno.
    copy->GetAccountingParty()->GetAddress()->SetCityName("Ostrava");
    EXPECT_STREQ(source->GetAccountingParty()->GetAddress()->GetCityName(), "Brno");

    // Source parts keep naming the source after the copy is gone.
    copy = CsCustomerPtr(nullptr);
    // Dropping the copy must not clear or redirect the parent links of the source's parts.
    EXPECT_EQ(ParentOf(source->GetAccountingParty()), source.Ptr());
}

TEST(CsIDPartyTest, FillersComeFromTheDocumentsFactory)
{
    TestTree tree;
    CsSupplierPtr supplier;
    CsPartyPtr party = supplier->GetAccountingParty();

    // Without a factory every class answers with an empty filler.
    EXPECT_EQ(party->GetInstanceFiller().Ptr(), nullptr);
    EXPECT_EQ(party->GetAddress()->GetInstanceFiller().Ptr(), nullptr);

    // Attaching the supplier below the tree's root brings the factory within reach. The party was
    // fetched before this step and still gets a filler afterwards, so the factory is not fixed
    // when an object is created.
    tree.hRoot->SetParent(supplier);
    struct Case
    {
        CsIsDocBase* object;
        const char* getter;
    };
    // Each row names the factory getter that the object has to ask. The second tax scheme has no
    // getter of its own and goes through "TaxScheme" as well.
    const Case cases[] = {
        {supplier, "Supplier"},
        {party, "Party"},
        {party->GetPerson(), "Person"},
        {party->GetAddress(), "Address"},
        {party->GetRegister(), "Register"},
        {party->GetTaxSchemeSk(), "TaxScheme"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.getter);
        // This call has to come before the log check: the log holds just the last getter asked,
        // and this is the call that sets it.
        EXPECT_NE(c.object->GetInstanceFiller().Ptr(), nullptr);
        EXPECT_EQ(tree.Log().strLastGetter, c.getter);
    }

    CsCustomerPtr customer;
    tree.hRoot->SetParent(customer);
    // The returned filler is not needed; the call is made for the entry it leaves in the log.
    customer->GetInstanceFiller();
    EXPECT_EQ(tree.Log().strLastGetter, "Customer");

    // A whole party reads through its own filler.
    EXPECT_EQ(party->LoadInstance(), 1);
    // A successful load ends with the party marked as filled.
    EXPECT_EQ(party->IsFilled(), 1);
}
