/*
 * Trains a frozen-centre copy of a Nerix network by passing every training call to an inner
 * back-propagation trainer, and gives out results as fresh copies with the saved centre flags put
 * back.
 */
#include "nbcore/training/TNerixLWF.h"

#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TNerixBP.h"

namespace nimbrel {

TNerixLWF::TNerixLWF(TNerix& network) {
    network.CheckStructure("Bad Network", "TNerixLWF::TNerixLWF");
    network_ = std::make_shared<TNerix>(network);
    inputCentreFlags_ = network.GetConnections(TNerix::kInputLayer, TNerix::kConditionLayer).GetAllFlags();
    outputCentreFlags_ = network.GetConnections(TNerix::kActionLayer, TNerix::kOutputLayer).GetAllFlags();
    // Only the copy is frozen. The flags saved above come from the given network, so they still
    // tell which centres could be trained there.
    network_->GetConnections(TNerix::kInputLayer, TNerix::kConditionLayer).FreezeAll();
    network_->GetConnections(TNerix::kActionLayer, TNerix::kOutputLayer).FreezeAll();
    // The trainer keeps just a weak reference to the network, so network_ must stay alive for as
    // long as it trains.
    trainer_ = std::make_unique<TNerixBP>(network_);
}

TNerixLWF::~TNerixLWF() = default;

double TNerixLWF::Train(Data& data, TKQstructure& parameters, int& epochs) {
    return trainer_->Train(data, parameters, epochs);
}

void TNerixLWF::ApplyUpdateParams(const TKQstructure& parameters) { trainer_->ApplyUpdateParams(parameters); }

double TNerixLWF::TrainEpoch(Data& data, TKQstructure& parameters) { return trainer_->TrainEpoch(data, parameters); }

std::unique_ptr<TNerix> TNerixLWF::GetTrained() const {
    auto trained = std::make_unique<TNerix>(*network_);
    trained->GetConnections(TNerix::kInputLayer, TNerix::kConditionLayer).SetAllFlags(inputCentreFlags_);
    trained->GetConnections(TNerix::kActionLayer, TNerix::kOutputLayer).SetAllFlags(outputCentreFlags_);
    return trained;
}

} // namespace nimbrel
