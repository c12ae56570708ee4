#pragma once

// Classes that the serializer tests write and read, registered once for all back ends.

#include "qev.core.nullable.h"
#include "qev.core.rtti.h"
#include "qev.core.valueconverters.h"
#include "qev.core.variants.h"
#include "qev.serialization.attr.h"

#include "platform.rtti.lists.h"
#include "platform.types.datetime.h"

#include <gtest/gtest.h>

#include <mutex>

namespace serialization_test {

using namespace platform::rtti;

enum class TColorKind { ckRed, ckGreen, ckBlue };

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

class TSample : public TObject {
public:
  std::string FName;
  int32_t FCount = 0;
  platform::types::TDate FDate;
  TSample* FOwner = nullptr;
  std::vector<std::string> FTags;
};

class TScalars : public TObject {
public:
  int64_t FBig = 0;
  bool FFlag = false;
  TColorKind FKind = TColorKind::ckRed;
  TSet<TColorKind> FKinds;
  double FDouble = 0;
  platform::types::Currency FAmount;
  platform::types::TDateTime FStamp;
  platform::types::TDate FDay;
  std::string FText;
  TPoint FPoint;
  std::vector<uint8_t> FBytes;
  std::vector<uint8_t> FRaw;
};

class TNode : public TObject {
public:
  TNode() = default;
  ~TNode() override { delete FChild; }
  std::string FName;
  TNode* FChild = nullptr;  // owned
  TNode* FLink = nullptr;   // not owned
};

class TOther : public TObject {};

class TVariantHolder : public TObject {
public:
  Variant FPayload;
};

// An owned list of nodes and a reference into it.
class TGraph : public TObject {
public:
  TGraph() = default;
  ~TGraph() override { delete FItems; }
  std::string FTitle;
  TObjectList<TNode>* FItems = new TObjectList<TNode>;
  TNode* FFavourite = nullptr;
};

class TNullables : public TObject {
public:
  Nullable<Integer> FInteger;
  Nullable<Double> FDouble;
  Nullable<Boolean> FBoolean;
  Nullable<TDateTime> FStamp;
  Nullable<Currency> FAmount;
};

inline void RegisterSerializationTestTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterQevCoreRttiTypes();
    InitializeQevCoreVariants();
    TValueConverterFactory::Initialize();
    RegisterArray<std::vector<std::string>>("System", "TArray<System.string>");
    RegisterArray<std::vector<uint8_t>>("System", "TArray<System.Byte>");
    RegisterEnum<TColorKind>("test", "TColorKind", {"ckRed", "ckGreen", "ckBlue"});
    RegisterSet<TColorKind>("test", "TColorKinds");
    RegisterRecord<TPoint>("test", "TPoint")
        .Field("X", &TPoint::X, mvPublic, {Attr<ElementAttribute>("x")})
        .Field("Y", &TPoint::Y, mvPublic);
    RegisterClass<TSample, TObject>("test", "TSample")
        .Constructor()
        .Field("FName", &TSample::FName, mvPrivate)
        .Field("FCount", &TSample::FCount, mvPrivate)
        .Field("FDate", &TSample::FDate, mvPrivate)
        .Field("FOwner", &TSample::FOwner, mvPrivate)
        .Field("FTags", &TSample::FTags, mvPrivate);
    RegisterClass<TScalars, TObject>("test", "TScalars")
        .Constructor()
        .Field("FBig", &TScalars::FBig, mvPrivate)
        .Field("FFlag", &TScalars::FFlag, mvPrivate)
        .Field("FKind", &TScalars::FKind, mvPrivate)
        .Field("FKinds", &TScalars::FKinds, mvPrivate)
        .Field("FDouble", &TScalars::FDouble, mvPrivate)
        .Field("FAmount", &TScalars::FAmount, mvPrivate)
        .Field("FStamp", &TScalars::FStamp, mvPrivate)
        .Field("FDay", &TScalars::FDay, mvPrivate)
        .Field("FText", &TScalars::FText, mvPrivate, {Attr<ElementAttribute>("Text")})
        .Field("FPoint", &TScalars::FPoint, mvPrivate)
        .Field("FBytes", &TScalars::FBytes, mvPrivate, {Attr<Base64Encoding>()})
        .Field("FRaw", &TScalars::FRaw, mvPrivate, {Attr<NonSerialized>()});
    RegisterClass<TNode, TObject>("test", "TNode")
        .Constructor()
        .Field("FName", &TNode::FName, mvPrivate)
        .Field("FChild", &TNode::FChild, mvPrivate)
        .Field("FLink", &TNode::FLink, mvPrivate, {Attr<NotOwned>()});
    RegisterClass<TOther, TObject>("test", "TOther").Constructor();
    RegisterClass<TVariantHolder, TObject>("test", "TVariantHolder")
        .Constructor()
        .Field("FPayload", &TVariantHolder::FPayload, mvPrivate);
    RegisterObjectList<TNode>();
    RegisterObjectList<TVariantHolder>();
    RegisterClass<TGraph, TObject>("test", "TGraph")
        .Constructor()
        .Field("FTitle", &TGraph::FTitle, mvPrivate)
        .Field("FItems", &TGraph::FItems, mvPrivate)
        .Field("FFavourite", &TGraph::FFavourite, mvPrivate, {Attr<NotOwned>()});
    RegisterClass<TNullables, TObject>("test", "TNullables")
        .Constructor()
        .Field("FInteger", &TNullables::FInteger, mvPrivate)
        .Field("FDouble", &TNullables::FDouble, mvPrivate)
        .Field("FBoolean", &TNullables::FBoolean, mvPrivate)
        .Field("FStamp", &TNullables::FStamp, mvPrivate)
        .Field("FAmount", &TNullables::FAmount, mvPrivate);
  });
}

// Every scalar form once but the text: a large negative number, a Boolean, an enumeration, a set, 0.1,
// a currency amount, a date-time, the no-date value, a record, Base64 bytes and a member not written.
inline void FillScalars(TScalars& s) {
  s.FBig = -9007199254740993;
  s.FFlag = true;
  s.FKind = TColorKind::ckBlue;
  s.FKinds = {TColorKind::ckBlue, TColorKind::ckRed};
  s.FDouble = 0.1;
  s.FAmount = platform::types::Currency::Parse("1234.5");
  s.FStamp = platform::types::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  s.FDay = platform::types::TDate(platform::types::NoDateValue);
  s.FPoint = {4, -5};
  s.FBytes = {0, 1, 2, 255};
  s.FRaw = {9};
}

// The members read back from a document of FillScalars's object.
inline void ExpectScalarsRead(const TScalars& s, const TScalars& back) {
  EXPECT_EQ(s.FBig, back.FBig);
  EXPECT_EQ(s.FFlag, back.FFlag);
  EXPECT_EQ(s.FKind, back.FKind);
  EXPECT_EQ(s.FKinds, back.FKinds);
  EXPECT_EQ(s.FDouble, back.FDouble);
  EXPECT_EQ(s.FAmount, back.FAmount);
  EXPECT_EQ(s.FStamp.Value, back.FStamp.Value);
  EXPECT_EQ(s.FDay.Value, back.FDay.Value);
  EXPECT_EQ(s.FText, back.FText);
  EXPECT_EQ(s.FPoint.X, back.FPoint.X);
  EXPECT_EQ(s.FPoint.Y, back.FPoint.Y);
  EXPECT_EQ(s.FBytes, back.FBytes);
  EXPECT_TRUE(back.FRaw.empty());
}

class SerializationTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterSerializationTestTypes(); }
};

}  // namespace serialization_test
