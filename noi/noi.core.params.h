#pragma once

#include <string>

#include "noi.core.types.h"

// The software identity sent with every request and the endpoint choice; one per process.
class TNOIParams {
public:
  const std::string& SoftwareID() const { return FSoftwareID; }
  void SetSoftwareID(const std::string& AValue) { FSoftwareID = AValue; }
  const std::string& SoftwareName() const { return FSoftwareName; }
  void SetSoftwareName(const std::string& AValue) { FSoftwareName = AValue; }
  const std::string& SoftwareDevName() const { return FSoftwareDevName; }
  void SetSoftwareDevName(const std::string& AValue) { FSoftwareDevName = AValue; }
  const std::string& SoftwareDevContact() const { return FSoftwareDevContact; }
  void SetSoftwareDevContact(const std::string& AValue) { FSoftwareDevContact = AValue; }
  TNOIServer Server() const { return FServer; }
  void SetServer(TNOIServer AValue) { FServer = AValue; }

  // nsTest; for nsAuto, whether the marker file "onlineszamla.teszt" is in the program's folder.
  bool IsTestServer() const;
  // The test endpoint when IsTestServer, else the production endpoint.
  std::string URL() const;

private:
  std::string FSoftwareDevContact;
  std::string FSoftwareDevName;
  std::string FSoftwareName;
  std::string FSoftwareID;
  TNOIServer FServer = nsAuto;
};

// The process-wide parameters, created on the first call.
TNOIParams& NOIParams();

// Module start and end: the endpoint texts are set and cleared, the parameters freed.
void InitializeNOICoreParams();
void FinalizeNOICoreParams();
