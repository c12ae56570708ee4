/*
 * Builds the posting configuration tree. Each container creates its children through
 * TConfigChildren, which owns them and lets GetChanged, UnChange and Assign reach every leaf.
 * Constructor bodies then put the default accounts in through the setters, so those leaves start
 * changed. InitializeFeladasConfig registers the types, then creates the default and working
 * instances; FinalizeFeladasConfig frees them in reverse. RegisterFeladasConfigTypes describes
 * each class once, with every member as a private F-prefixed field tagged with its bare name and a
 * public property of that name.
 */
#include "common.feladas.h"

#include <mutex>
#include <utility>

#include "platform.rtti.registry.h"
#include "qev.serialization.attr.h"

using namespace platform::rtti;

TFeladasConfig* DefaultFeladasConfig = nullptr;
TFeladasConfig* WorkFeladasConfig = nullptr;

// ---- leaves ----

void TFeladasDeviza::Assign(const TFeladasDeviza& ASource) {
  // Direct field copies rather than the setters, so Assign marks no change and notifies no owner;
  // the target's flags stay as they were.
  FHUF = ASource.FHUF;
  FDEV = ASource.FDEV;
}

// These defaults go in through the initializer list, not SetValue, so a new TFeladasAfa starts
// unchanged, unlike the leaves filled in the container constructors.
TFeladasAfa::TFeladasAfa(TCustomBaseConfig* AOwner)
    : TCustomBaseConfig(AOwner), FFizetendo("467"), FFelszamitott("466"), FForditott("368") {}

void TFeladasAfa::Assign(const TFeladasAfa& ASource) {
  FFizetendo = ASource.FFizetendo;
  FFelszamitott = ASource.FFelszamitott;
  FForditott = ASource.FForditott;
}

TFeladasEloleg::TFeladasEloleg(TCustomBaseConfig* AOwner)
    : TCustomBaseConfig(AOwner), FKapott("453"), FAdott("353") {}

void TFeladasEloleg::Assign(const TFeladasEloleg& ASource) {
  FKapott = ASource.FKapott;
  FAdott = ASource.FAdott;
}

void TFeladasTermekTipus::Assign(const TFeladasTermekTipus& ASource) {
  FSzolgaltatas = ASource.FSzolgaltatas;
  FTermek = ASource.FTermek;
}

// ---- containers ----

TFeladasPartnerLocation::TFeladasPartnerLocation(TCustomBaseConfig* AOwner)
    : TCustomBaseConfig(AOwner),
      FKulfoldi(FChildren.Add<TFeladasDeviza>(this)),
      FBelfoldi(FChildren.Add<TFeladasDeviza>(this)) {}

// FChildren is declared before FVevo and FSzallito, so it already exists when their initializers
// call Add. It owns both nodes, freeing the first if the second Add throws.
TFeladasPartner::TFeladasPartner(TCustomBaseConfig* AOwner)
    : TCustomBaseConfig(AOwner),
      FVevo(FChildren.Add<TFeladasPartnerLocation>(this)),
      FSzallito(FChildren.Add<TFeladasPartnerLocation>(this)) {
  // Each setter call differs from the empty start, so these leaves report changed and the new
  // partner's GetChanged is true.
  FVevo->Belfoldi()->SetHUF("311");
  FVevo->Belfoldi()->SetDEV("312");
  FVevo->Kulfoldi()->SetHUF("316");
  FVevo->Kulfoldi()->SetDEV("317");
  // The supplier uses the same account, 454, for domestic and foreign, HUF and DEV.
  for (TFeladasDeviza* deviza : {FSzallito->Belfoldi(), FSzallito->Kulfoldi()}) {
    deviza->SetHUF("454");
    deviza->SetDEV("454");
  }
}

// Created in declaration order, which is the order Assign pairs the children by.
TFeladasTermek::TFeladasTermek(TCustomBaseConfig* AOwner)
    : TCustomBaseConfig(AOwner),
      FBelfoldiErtekesites(FChildren.Add<TFeladasTermekTipus>(this)),
      FExportErtekesites(FChildren.Add<TFeladasTermekTipus>(this)),
      FBeszerzes(FChildren.Add<TFeladasTermekTipus>(this)) {
  FBelfoldiErtekesites->SetTermek("911");
  FBelfoldiErtekesites->SetSzolgaltatas("913");
  FExportErtekesites->SetTermek("921");
  FExportErtekesites->SetSzolgaltatas("923");
  FBeszerzes->SetTermek("511");
  FBeszerzes->SetSzolgaltatas("521");
}

// Partner and Termek start changed, while Afa and Eloleg do not, so a new TFeladasConfig's
// GetChanged is true until it is loaded or unchanged.
TFeladasConfig::TFeladasConfig(TCustomBaseConfig* AOwner)
    : TCustomDataSetConfig(AOwner),
      FPartner(FChildren.Add<TFeladasPartner>(this)),
      FAfa(FChildren.Add<TFeladasAfa>(this)),
      FEloleg(FChildren.Add<TFeladasEloleg>(this)),
      FTermek(FChildren.Add<TFeladasTermek>(this)) {}

// ---- the process-wide instances ----

void InitializeFeladasConfig() {
  // The types are described before any instance exists, and call_once makes a repeated call
  // harmless.
  RegisterFeladasConfigTypes();
  // A repeated call frees the previous instances after installing new ones.
  delete std::exchange(DefaultFeladasConfig, new TFeladasConfig());
  delete std::exchange(WorkFeladasConfig, new TFeladasConfig());
}

void FinalizeFeladasConfig() {
  // The reverse of the creation order.
  delete std::exchange(WorkFeladasConfig, nullptr);
  delete std::exchange(DefaultFeladasConfig, nullptr);
}

// ---- type descriptions ----

namespace {

constexpr std::string_view Unit = "common.feladas";

// A member F<Name>, named <Name> in the document, and its property.
template <typename T, typename M>
void Member(TClassBuilder<T>& ABuilder, const std::string& AName, M T::*AField,
            const M& (T::*AGetter)() const, void (T::*ASetter)(const M&)) {
  // The private field is named "F" plus the name and tagged with an ElementAttribute of the bare
  // name, while the public property takes the bare name.
  ABuilder.Field("F" + AName, AField, mvPrivate, {Attr<ElementAttribute>(AName)});
  ABuilder.Property(AName, AGetter, ASetter, mvPublic);
}

// The overload for child-node pointers registers a read-only property, since the nodes belong to
// FChildren and have no setter.
template <typename T, typename M>
void Member(TClassBuilder<T>& ABuilder, const std::string& AName, M* T::*AField, M* (T::*AGetter)() const) {
  ABuilder.Field("F" + AName, AField, mvPrivate, {Attr<ElementAttribute>(AName)});
  ABuilder.ReadOnlyProperty(AName, AGetter, mvPublic);
}

}  // namespace

void RegisterFeladasConfigTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The bases are registered first, because TCustomDataSetConfig and TCustomBaseConfig are named
    // as parents below.
    RegisterConfigTypes();
    {
      using C = TFeladasConfig;
      auto b = RegisterClass<C, TCustomDataSetConfig>(Unit, "TFeladasConfig");
      Member(b, "Partner", &C::FPartner, &C::Partner);
      Member(b, "Afa", &C::FAfa, &C::Afa);
      Member(b, "Eloleg", &C::FEloleg, &C::Eloleg);
      Member(b, "Termek", &C::FTermek, &C::Termek);
    }
    {
      using C = TFeladasPartner;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasPartner");
      Member(b, "Vevo", &C::FVevo, &C::Vevo);
      Member(b, "Szallito", &C::FSzallito, &C::Szallito);
    }
    {
      using C = TFeladasPartnerLocation;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasPartnerLocation");
      Member(b, "Kulfoldi", &C::FKulfoldi, &C::Kulfoldi);
      Member(b, "Belfoldi", &C::FBelfoldi, &C::Belfoldi);
    }
    {
      using C = TFeladasDeviza;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasDeviza");
      Member(b, "HUF", &C::FHUF, &C::HUF, &C::SetHUF);
      Member(b, "DEV", &C::FDEV, &C::DEV, &C::SetDEV);
    }
    {
      using C = TFeladasAfa;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasAfa");
      Member(b, "Fizetendo", &C::FFizetendo, &C::Fizetendo, &C::SetFizetendo);
      Member(b, "Felszamitott", &C::FFelszamitott, &C::Felszamitott, &C::SetFelszamitott);
      Member(b, "Forditott", &C::FForditott, &C::Forditott, &C::SetForditott);
    }
    {
      using C = TFeladasEloleg;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasEloleg");
      Member(b, "Kapott", &C::FKapott, &C::Kapott, &C::SetKapott);
      Member(b, "Adott", &C::FAdott, &C::Adott, &C::SetAdott);
    }
    {
      using C = TFeladasTermek;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasTermek");
      Member(b, "BelfoldiErtekesites", &C::FBelfoldiErtekesites, &C::BelfoldiErtekesites);
      Member(b, "ExportErtekesites", &C::FExportErtekesites, &C::ExportErtekesites);
      Member(b, "Beszerzes", &C::FBeszerzes, &C::Beszerzes);
    }
    {
      using C = TFeladasTermekTipus;
      auto b = RegisterClass<C, TCustomBaseConfig>(Unit, "TFeladasTermekTipus");
      Member(b, "Szolgaltatas", &C::FSzolgaltatas, &C::Szolgaltatas, &C::SetSzolgaltatas);
      Member(b, "Termek", &C::FTermek, &C::Termek, &C::SetTermek);
    }
  });
}
