/*
 * Runs gradient training over tables of raw array pointers that are built once per outermost run.
 * Opening a run locks the network, checks it against its gradient and previous-change copies, and
 * works out each layer's derivative. An epoch then recalls each row, turns output errors into
 * gradients from the top layer down, and updates weights per pattern or once per batch. Where no
 * penalty intervenes, gradient and update can be merged into one step. Two flags per pair,
 * clearPending and stepped, keep that shortcut consistent with the separate operations, so
 * clearing, back-propagation and updating must follow each other in that order.
 */
#include "nbcore/training/TTrainModule.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetData.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/LayeredEpoch.h"
#include "nbcore/training/TrainKernels.h"
#include "nbcore/training/TrainPlan.h"
#include "nbcore/training/TrainVisitors.h"
#include "nbcore/training/TrainingError.h"

namespace nimbrel {

namespace {
const char* const kBadNetwork = "Bad Network";

std::string Where(const char* className, const char* method) { return std::string(className) + "::" + method; }

// Gives error texts something to print for a function the registry returns an empty name for.
std::string FunctionName(const TBasicNetwork& net, TActivationFn fn) {
    const std::string& name = net.GetFnRegistry().GetName(fn);
    return name.empty() ? std::string("(unnamed)") : name;
}

// Whether the network's recall is the layer-by-layer recall of the basic
// network, which the run may then do itself over the layers' arrays.
bool HasPlainRecall(const TBasicNetwork& net) {
    // The exact type is compared, not the base class: a descendant might override its recall, and
    // doing the plain recall in its place would then give other outputs.
    const std::type_info& t = typeid(net);
    return t == typeid(TBasicNetwork) || t == typeid(TConnectedNetwork) || t == typeid(TMLPNetwork) ||
           t == typeid(TNerix);
}

bool IsPlainLayer(const TBasicLayer& layer) {
    const std::type_info& t = typeid(layer);
    return t == typeid(TSimpleLayer) || t == typeid(TGainLayer);
}

[[noreturn]] void StructureChanged(const std::string& where) {
    throw TException("The network's structure changed after the trainer was made", kBadNetwork, where,
                     nullptr);
}

// The mask array of a matrix pair when some link lacks one of the bits.
const std::uint8_t* MaskWhereMissing(const TMatrixConnections& m, std::uint8_t bits) {
    // Null means that no link needs masking, so callers can take the faster unmasked kernels. The
    // scan happens when the tables are built, so a bit cleared during a run goes unnoticed if the
    // result was null.
    const std::uint8_t* mask = m.MaskData();
    if (!mask) return nullptr;
    const size_t n = static_cast<size_t>(m.FromCount()) * m.ToCount();
    for (size_t i = 0; i < n; ++i)
        if ((mask[i] & bits) != bits) return mask;
    return nullptr;
}

// Gathers the trainable links of a pair in its own walk.
class TIterateObj3Links : public TIterateObj3 {
public:
    explicit TIterateObj3Links(std::vector<TLinkRef>& links) : links(links) {}
    // The three weights are the same link's in the network, the gradient copy and the
    // previous-change copy, in the order Iterate3 is given them. They become w, g and d of the
    // link.
    void Visit() override { links.push_back({weight1, weight2, weight3}); }
    std::vector<TLinkRef>& links;
};

// The tables of one run over net and its two copies (the copies' shapes are checked).
void BuildPlan(TTrainPlan& plan, TBasicNetwork& net, TBasicNetwork& grad, TBasicNetwork& prev,
               const std::string& where) {
    // The copies were cloned when the trainer was made, while the network may have been altered
    // since. The loops match the three by position alone, so each count and type is compared
    // before any pointer is stored.
    const int n = net.GetNumLayers();
    if (grad.GetNumLayers() != n || prev.GetNumLayers() != n) StructureChanged(where);
    plan.network = &net;
    plan.outLayer = net.GetOutputLayer();
    plan.plainRecall = HasPlainRecall(net);
    plan.layers.assign(static_cast<size_t>(n), TLayerPlan{});
    plan.pairs.clear();
    for (int i = 0; i < n; ++i) {
        if (!net.HasLayer(i))
            throw TException("Layer " + std::to_string(i) + " of the network is missing", kBadNetwork, where,
                             nullptr);
        if (!grad.HasLayer(i) || !prev.HasLayer(i)) StructureChanged(where);
        TBasicLayer& layer = net.GetLayer(i);
        if (grad.GetLayer(i).Count() != layer.Count() || prev.GetLayer(i).Count() != layer.Count())
            StructureChanged(where);
        TLayerPlan& lp = plan.layers[i];
        lp.layer = &layer;
        lp.y = layer.Values();
        lp.e = grad.GetLayer(i).Values();
        lp.count = layer.Count();
        // The input layer takes its values from the caller's inputs rather than from lower pairs,
        // so it keeps its own Recall, as does any layer of a class not known to be plain.
        lp.fastRecall = plan.plainRecall && IsPlainLayer(layer) && i != net.GetInputLayer();
    }
    for (int from = 0; from < n; ++from)
        for (int to = 0; to < n; ++to) {
            TBasicConnections& c = net.GetConnections(from, to);
            TBasicConnections& cg = grad.GetConnections(from, to);
            TBasicConnections& cp = prev.GetConnections(from, to);
            if (c.IsConnected() != cg.IsConnected() || c.IsConnected() != cp.IsConnected())
                StructureChanged(where);
            if (!c.IsConnected()) continue;
            TPairPlan pp;
            pp.from = from;
            pp.to = to;
            pp.net = &c;
            pp.grad = &cg;
            pp.prev = &cp;
            // Matrix pairs are trained by kernels over whole arrays. Their dimensions must agree
            // with the layers as well as with the copies, because the kernels index by these
            // counts.
            if (auto* m = dynamic_cast<TMatrixConnections*>(&c)) {
                auto* mg = dynamic_cast<TMatrixConnections*>(&cg);
                auto* mp = dynamic_cast<TMatrixConnections*>(&cp);
                if (!mg || !mp || typeid(*mg) != typeid(*m) || typeid(*mp) != typeid(*m)) StructureChanged(where);
                if (m->FromCount() != net.GetLayer(from).Count() || m->ToCount() != net.GetLayer(to).Count() ||
                    mg->FromCount() != m->FromCount() || mg->ToCount() != m->ToCount() ||
                    mp->FromCount() != m->FromCount() || mp->ToCount() != m->ToCount())
                    StructureChanged(where);
                // These pointers lead straight into the three networks' arrays, so no array may be
                // reallocated while the run is open. The next outermost run fetches them again.
                pp.w = m->WeightData();
                pp.g = mg->WeightData();
                pp.d = mp->WeightData();
                pp.trainMask = MaskWhereMissing(*m, FMaskAll);
                pp.existMask = MaskWhereMissing(*m, FMaskExists);
                pp.nFrom = m->FromCount();
                pp.nTo = m->ToCount();
                pp.n = static_cast<size_t>(pp.nFrom) * pp.nTo;
            } else {
                if (typeid(cg) != typeid(c) || typeid(cp) != typeid(c) ||
                    cg.GetNumWeights(1) != c.GetNumWeights(1) || cp.GetNumWeights(1) != c.GetNumWeights(1))
                    StructureChanged(where);
                // Pairs of other kinds have no array to walk, so their links are gathered one by
                // one. The equal types and weight counts checked above are what let the three
                // walks stay in step.
                TIterateObj3Links v(pp.links);
                c.Iterate3(v, grad, prev, 0);
            }
            plan.pairs.push_back(pp);
        }
    // Only pairs leading to a higher layer take part in recall and back-propagation. Other
    // connected pairs stay in plan.pairs and are still cleared, penalised and updated with the
    // rest.
    for (int p = 0; p < static_cast<int>(plan.pairs.size()); ++p) {
        const TPairPlan& pp = plan.pairs[p];
        if (pp.from < pp.to) plan.layers[pp.to].recallPairs.push_back(p);
    }
    for (int to = 0; to < n; ++to) {
        auto& recall = plan.layers[to].recallPairs;
        // Indices are sorted by source layer: pairs into layer 3 from layers 0, 1 and 2 are
        // recalled in that order and back-propagated as 2, 1, 0.
        std::stable_sort(recall.begin(), recall.end(),
                         [&](int a, int b) { return plan.pairs[a].from < plan.pairs[b].from; });
        // Back-propagation takes the lower layers from L - 1 down to 0.
        plan.layers[to].lowerPairs.assign(recall.rbegin(), recall.rend());
    }
    plan.outputs.assign(static_cast<size_t>(net.GetLayer(plan.outLayer).Count()), 0.0);
}

// Fills in the derivative of every layer back-propagation visits, refusing
// what it cannot train.
void CheckLayers(TTrainPlan& plan, int kind, const std::string& where) {
    TBasicNetwork& net = *plan.network;
    // A nested run calls this again on the same tables, possibly with another error kind, so the
    // results of the earlier call are reset first.
    for (TLayerPlan& lp : plan.layers) lp.errorsRead = false;
    for (int l : plan.backOrder) {
        TLayerPlan& lp = plan.layers[l];
        // A null result stands for mixed functions. One derivative is applied to the whole layer,
        // so such a layer is refused.
        const TActivationFn fn = lp.layer->GetCommonActivation();
        if (!fn)
            throw TException("Layer " + std::to_string(l) + " has neurons with different activation functions",
                             kBadNetwork, where, nullptr);
        lp.fn = fn;
        lp.derivative = DerivativeOf(fn);
        // Back-propagation leaves out the derivative for this pairing, since it cancels only
        // between cross-entropy and a sigmoid output.
        if (kind == ERROR_CROSSENTROPY && l == plan.outLayer && fn != ActSigmoid)
            throw TException("Cross-entropy error needs a sigmoid output layer, not " + FunctionName(net, fn),
                             kBadNetwork, where, nullptr);
        // A function without a derivative is accepted on a layer with no lower pairs, such as the
        // input layer, because its error terms are never passed on.
        if (lp.derivative == TDerivative::None && !lp.lowerPairs.empty())
            throw TException("Activation function " + FunctionName(net, fn) + " of layer " + std::to_string(l) +
                                 " has no derivative",
                             kBadNetwork, where, nullptr);
        // The gains are copied out per neuron so that the pattern loop can index them like the
        // values. Clearing first keeps a repeated check from appending a second set.
        lp.gains.clear();
        if (lp.derivative == TDerivative::LinearGain || lp.derivative == TDerivative::SigmoidGain ||
            lp.derivative == TDerivative::TanhGain)
            for (int i = 0; i < lp.count; ++i) lp.gains.push_back(NeuronGain(lp.layer->GetNeuron(i)));
        // Layers outside the back-propagation order keep false here, so the pairs above them skip
        // gathering errors that nobody would use.
        if (!lp.lowerPairs.empty()) lp.errorsRead = true;
    }
}

// Turns the pattern step on for one epoch's loop and off again, however the loop ends.
class TStepping {
public:
    // The rate and momentum are stored because the pattern step applies them during
    // back-propagation, before UpdateWeights is called. UpdateWeights later checks that it was
    // given the same two numbers.
    TStepping(TTrainPlan& plan, bool on, const TUpdateParams& up) : plan_(plan) {
        plan.stepping = on;
        plan.stepRate = up.rate;
        plan.stepMomentum = up.momentum;
    }
    ~TStepping() { plan_.stepping = false; }
    TStepping(const TStepping&) = delete;
    TStepping& operator=(const TStepping&) = delete;

private:
    TTrainPlan& plan_;
};

} // namespace

// Functions are recognised by address, so anything outside these six yields None. CheckLayers
// decides whether that matters for the layer in question.
TDerivative DerivativeOf(TActivationFn fn) {
    if (fn == ActLinear) return TDerivative::Linear;
    if (fn == ActLinearGain) return TDerivative::LinearGain;
    if (fn == ActSigmoid) return TDerivative::Sigmoid;
    if (fn == ActSigmoidGain) return TDerivative::SigmoidGain;
    if (fn == ActTanh) return TDerivative::Tanh;
    if (fn == ActTanhGain) return TDerivative::TanhGain;
    return TDerivative::None;
}

// ---- construction

TTrainModule::TTrainModule(const std::shared_ptr<TBasicNetwork>& network, const char* className)
    : network_(network), className_(className) {
    if (!network)
        throw TException("Null network pointer", "Null Pointer Parameter", Where(className, className), nullptr);
    // Cloning gives both copies the same layers, pairs and link order as the network. The changes
    // must start at zero or the first momentum step would add old weights. They are not cleared
    // again here, so momentum carries over between epochs and between Train calls.
    gradients_ = network->Clone();
    previous_ = network->Clone();
    gradients_->RandomizeWeights(0.0, 0.0);
    previous_->RandomizeWeights(0.0, 0.0);
}

TTrainModule::~TTrainModule() = default;

void TTrainModule::CheckTrainable() {
    // Opening a run performs all the checks, and closing it at once drops the tables. Virtual
    // calls made from a constructor reach only the class built so far, so each concrete class has
    // to call this from its own constructor.
    TRun run(*this, ERROR_MEANSQUARED, Where(className_, className_).c_str());
}

// Both TrainEpoch and ApplyUpdateParams ask for these parameters before opening a run, so a
// trainer that does not override this fails with its weights untouched.
TUpdateParams TTrainModule::ReadUpdateParams(const TKQstructure&) const {
    throw TException("This trainer has no weight update rule", "Bad Parameter",
                     Where(className_, "ApplyUpdateParams"), nullptr);
}

// Downward order matters: a layer's errors are complete only after every higher layer has added
// its share. Three layers give 2, 1, 0.
std::vector<int> TTrainModule::BackPropagatedLayers(const TBasicNetwork& network) const {
    std::vector<int> order;
    for (int l = network.GetNumLayers() - 1; l >= 0; --l) order.push_back(l);
    return order;
}

// ---- runs

std::shared_ptr<TBasicNetwork> TTrainModule::Lock(const char* where) const {
    // The shared pointer returned here keeps the network alive for the caller, even if its owner
    // lets go of it in the meantime.
    std::shared_ptr<TBasicNetwork> net = network_.lock();
    if (!net)
        throw TException("The network of this trainer has been destroyed", "Bad Parameter", where, nullptr);
    return net;
}

void TTrainModule::OpenRun(int kind, const char* where) {
    if (runDepth_ == 0) {
        std::shared_ptr<TBasicNetwork> net = Lock(where);
        // Tables are built in a local and handed to the members only after every check has passed,
        // so a refusal leaves the trainer with no open run.
        auto plan = std::make_unique<TTrainPlan>();
        BuildPlan(*plan, *net, *gradients_, *previous_, where);
        plan->backOrder = BackPropagatedLayers(*net);
        for (int l : plan->backOrder) NB_CHECK(l >= 0 && l < net->GetNumLayers());
        CheckLayers(*plan, kind, where);
        held_ = std::move(net);
        plan_ = std::move(plan);
        // The depth is raised before the hook, since RunNetwork and RunOutputs insist on an open
        // run and PrepareRun may call them.
        runDepth_ = 1;
        try {
            PrepareRun(*held_);
        } catch (...) {
            // The TRun constructor has not finished at this point, so its destructor will not run
            // and the half-opened run must be closed by hand.
            CloseRun();
            throw;
        }
        return;
    }
    // A nested run keeps the tables and only repeats the layer checks for its own error kind. The
    // depth rises afterwards, so a refusal leaves the outer run's count right.
    CheckLayers(*plan_, kind, where);
    ++runDepth_;
}

void TTrainModule::CloseRun() {
    NB_CHECK(runDepth_ > 0);
    // Deferred zeros have to be written while the tables still exist. After that the gradient copy
    // can be read, or used by a later run, without stale numbers.
    SettleGradients();
    if (--runDepth_ == 0) {
        plan_.reset();
        held_.reset();
    }
}

TTrainModule::TRun::TRun(TTrainModule& module, int kind, const char* where) : module_(module) {
    module.OpenRun(kind, where);
}

TTrainModule::TRun::~TRun() { module_.CloseRun(); }

TBasicNetwork& TTrainModule::TRun::Network() const { return module_.RunNetwork(); }

TBasicNetwork& TTrainModule::RunNetwork() const {
    NB_CHECK(runDepth_ > 0);
    return *held_;
}

// The array is sized when the outermost run opens and freed when it closes, so the pointer stays
// the same for the whole run but must not be kept beyond it.
const double* TTrainModule::RunOutputs() const {
    NB_CHECK(runDepth_ > 0);
    return plan_->outputs.data();
}

// ---- training

double TTrainModule::Train(Data& data, TKQstructure& parameters, int& epochs) {
    const double threshold = ReadThreshold(parameters);
    double error = 0.0;
    for (int i = 0; i < epochs; ++i) {
        error = TrainEpoch(data, parameters);
        // The comparison is strict, so an error equal to the threshold goes on training. A stop in
        // the third epoch sets epochs to 2; without a stop it keeps the value passed in.
        if (error < threshold) {
            epochs = i;
            return error;
        }
    }
    return error;
}

void TTrainModule::ApplyUpdateParams(const TKQstructure& parameters) {
    const TUpdateParams up = ReadUpdateParams(parameters);
    // The update uses whatever gradients the copy holds from earlier work, as these outlive a run.
    // No error is computed, so mean squared is passed, which does not require a sigmoid output
    // layer.
    TRun run(*this, ERROR_MEANSQUARED, Where(className_, "ApplyUpdateParams").c_str());
    UpdateWeights(up.rate, up.momentum);
}

double TTrainModule::TrainEpoch(Data& data, TKQstructure& parameters) {
    const std::string where = Where(className_, "TrainEpoch");
    // Everything is read and checked before the first weight changes.
    const TEpochParams ep = TEpochParams::Read(parameters, where.c_str());
    const TUpdateParams up = ReadUpdateParams(parameters);
    TRun run(*this, ep.errorKind, where.c_str());
    TBasicNetwork& net = run.Network();
    const int nIn = net.GetLayer(net.GetInputLayer()).Count();
    const int nOut = net.GetLayer(net.GetOutputLayer()).Count();
    CheckDataFits(&data, nIn, nOut, where.c_str());

    std::unique_ptr<TErrorObj> err;
    if (ep.errorKind == ERROR_CROSSENTROPY)
        err = std::make_unique<TErrorCrossEntropyObj>(nOut);
    else
        err = std::make_unique<TErrorRMSObj>(nOut);
    std::vector<double> inputs(static_cast<size_t>(nIn));
    std::vector<double> targets(static_cast<size_t>(nOut));

    data.ResetData();
    const int rows = data.RowsHeld();
    // The plain trainer's pattern loop over a layered network runs in one
    // kernel (LayeredEpoch.h) when nothing comes between a pattern's
    // gradients and its step; derived trainers keep their own steps.
    const bool plain = typeid(*this) == typeid(TBackpropModule);
    // A per-pattern penalty must be added between a pattern's gradients and its update, which
    // rules out merging the two. Batch learning has no such conflict, as its penalty comes after
    // the last row.
    const bool step = !ep.batch && !ep.penalty.Active();
    std::unique_ptr<TLayeredEpoch> layered;
    if (plain && (ep.batch || step)) {
        // Stepping is off here, so the zeros are written at once and the batch sums start from
        // nothing. If no layered kernel is available, the batch branch below clears again, which
        // changes nothing.
        if (ep.batch) ClearGradients();
        layered = TLayeredEpoch::For(*plan_, ep.errorKind, step, up.rate, up.momentum);
    }
    if (layered) {
        // Rows can be read in place only when neither side has a selection; otherwise GetNextRow
        // fills the two buffers for each row.
        if (data.HasInputSelection() || data.HasOutputSelection()) {
            for (int r = 0; r < rows; ++r) {
                data.GetNextRow(inputs.data(), targets.data(), nullptr);
                layered->Pattern(inputs.data(), targets.data(), *err);
            }
        } else {
            // The rows in place, oldest first as the cursor gives them (which
            // ends where ResetData put it).
            data.ForEachRowOldestFirst(
                [&](std::int32_t slot) { layered->Pattern(data.InputsOf(slot), data.OutputsOf(slot), *err); });
        }
        layered.reset();  // writes the network's blocks back
        // The blocks must be back before this point, because the penalty and the update work on
        // the arrays of the network and its copies. Without batch learning the kernel has already
        // made each pattern's step.
        if (ep.batch) {
            if (ep.penalty.Active()) CalcPenalty(ep.penalty, rows, rows, ep.penaltyScale);
            UpdateWeights(up.rate, up.momentum);
        }
    } else if (ep.batch) {
        // One clearing for the whole batch: every row then adds to the same gradients, and a
        // single update follows.
        ClearGradients();
        for (int r = 0; r < rows; ++r) {
            data.GetNextRow(inputs.data(), targets.data(), nullptr);
            AccumulatePattern(inputs.data(), targets.data(), ep.errorKind, err.get());
        }
        if (ep.penalty.Active()) CalcPenalty(ep.penalty, rows, rows, ep.penaltyScale);
        UpdateWeights(up.rate, up.momentum);
    } else {
        // Without a penalty nothing comes between a pair's gradients and its
        // update: the pattern step applies each as soon as it is known.
        TStepping stepping(*plan_, !ep.penalty.Active(), up);
        // The order within a pattern is fixed. Clearing marks the pairs that may be stepped,
        // back-propagation steps them, and UpdateWeights handles the others and resets the marks.
        for (int r = 0; r < rows; ++r) {
            ClearGradients();
            data.GetNextRow(inputs.data(), targets.data(), nullptr);
            AccumulatePattern(inputs.data(), targets.data(), ep.errorKind, err.get());
            if (ep.penalty.Active()) CalcPenalty(ep.penalty, 1, rows, ep.penaltyScale);
            UpdateWeights(up.rate, up.momentum);
        }
    }
    // The penalty joins the reported error only here, computed from the weights as they stand
    // after the epoch's updates.
    if (ep.penalty.Active()) {
        std::vector<double> weights(static_cast<size_t>(net.GetNumWeights(0)));
        const int count = net.GetWeights(weights.data(), 0);
        err->AddPenalty(count, weights.data(), ep.penaltyRecord);
    }
    return CheckTrainingError(err->GetError(), &net, where.c_str());
}

// ---- pattern operations

void TTrainModule::AccumulatePattern(const double* inputs, const double* targets, int kind, TErrorObj* err) {
    // Errors are cleared for each pattern because higher layers add into lower ones. Gradients are
    // left alone, which is what lets a batch sum over its rows.
    ClearErrors();
    ComputeOutputError(inputs, targets, err);
    BackPropagate(kind);
}

void TTrainModule::ClearErrors() {
    NB_CHECK(runDepth_ > 0);
    for (TLayerPlan& lp : plan_->layers) std::fill(lp.e, lp.e + lp.count, 0.0);
}

void TTrainModule::ClearGradients() {
    NB_CHECK(runDepth_ > 0);
    const bool stepping = plan_->stepping;
    for (TPairPlan& pp : plan_->pairs) {
        pp.stepped = false;
        // Only unmasked matrix pairs qualify, since the stepping kernel takes no mask and would
        // move frozen links too. Until the flag is settled, the pair's gradient array still holds
        // the previous pattern's numbers.
        if (stepping && pp.w && !pp.trainMask)
            pp.clearPending = true;  // the pattern step writes them afresh
        else if (pp.w)
            std::fill(pp.g, pp.g + pp.n, 0.0);
        else
            for (const TLinkRef& l : pp.links) *l.g = 0.0;
    }
}

void TTrainModule::SettleGradients() {
    if (runDepth_ == 0) return;
    for (TPairPlan& pp : plan_->pairs)
        if (pp.clearPending) {
            std::fill(pp.g, pp.g + pp.n, 0.0);
            pp.clearPending = false;
        }
}

TBasicNetwork& TTrainModule::Gradients() {
    // Settling first means a caller sees real zeros instead of leftovers whose clearing was put
    // off.
    SettleGradients();
    return *gradients_;
}

void TTrainModule::ComputeOutputError(const double* inputs, const double* targets, TErrorObj* err) {
    NB_CHECK(runDepth_ > 0);
    TTrainPlan& plan = *plan_;
    double* outputs = plan.outputs.data();
    if (plan.plainRecall) {
        // The basic network's recall, layer by layer over the same arrays and
        // with the same sums (AggregateRows) as the layers' own Recall.
        for (TLayerPlan& lp : plan.layers) {
            // Layers without the fast path recall themselves, so they too must have their turn in
            // ascending order, after the layers they read from.
            if (!lp.fastRecall) {
                lp.layer->Recall(inputs);
                continue;
            }
            // The aggregation calls add one pair at a time into the values, so the sum has to
            // start at zero. Activate then replaces the sums in place.
            std::fill(lp.y, lp.y + lp.count, 0.0);
            for (int p : lp.recallPairs) {
                const TPairPlan& pp = plan.pairs[p];
                if (!pp.w)
                    pp.net->Aggregate(lp.y);
                else if (pp.existMask)
                    AggregateRowsMasked(plan.layers[pp.from].y, pp.w, pp.existMask, pp.nFrom, pp.nTo, lp.y);
                else
                    AggregateMatrix(plan.layers[pp.from].y, pp.w, pp.nFrom, pp.nTo, lp.y);
            }
            lp.layer->Activate(lp.y);
        }
        const TLayerPlan& out = plan.layers[plan.outLayer];
        std::copy(out.y, out.y + out.count, outputs);
    } else {
        plan.network->Recall(inputs, outputs);
    }
    const int nOut = static_cast<int>(plan.outputs.size());
    if (err) err->AddPattern(targets, outputs);
    // The sign fits the update rule: an output of 0.8 for a target of 1.0 gives -0.2, and
    // subtracting rate times gradient then pushes the output up.
    double* e = plan.layers[plan.outLayer].e;
    for (int i = 0; i < nOut; ++i) e[i] = outputs[i] - targets[i];
}

void TTrainModule::BackPropagate(int kind) {
    NB_CHECK(runDepth_ > 0);
    for (int l : plan_->backOrder) BackPropagateLayer(l, kind);
}

void TTrainModule::BackPropagateLayer(int layer, int kind) {
    NB_CHECK(runDepth_ > 0);
    TTrainPlan& plan = *plan_;
    NB_CHECK(layer >= 0 && layer < static_cast<int>(plan.layers.size()));
    TLayerPlan& lp = plan.layers[layer];
    double* e = lp.e;
    const double* y = lp.y;
    const double* g = lp.gains.data();
    const int n = lp.count;
    if (kind == ERROR_CROSSENTROPY && layer == plan.outLayer) {
        // The cross-entropy gradient of a sigmoid output is output - target itself.
        NB_CHECK(lp.fn == ActSigmoid);
    } else {
        // On entry e holds the error with respect to each neuron's output; multiplying by the
        // derivative makes it the error with respect to its summed input. The derivatives are
        // expressed through the output y, so no input sums need storing. With e = 0.2 and y = 0.5,
        // sigmoid gives 0.2 * 0.5 * 0.5 = 0.05 and tanh gives 0.2 * 0.75 = 0.15.
        switch (lp.derivative) {
        case TDerivative::None:
            NB_CHECK(lp.lowerPairs.empty());
            break;
        case TDerivative::Linear:
            break;
        case TDerivative::LinearGain:
            for (int i = 0; i < n; ++i) e[i] = e[i] * g[i];
            break;
        case TDerivative::Sigmoid:
            for (int i = 0; i < n; ++i) e[i] = e[i] * y[i] * (1.0 - y[i]);
            break;
        case TDerivative::SigmoidGain:
            for (int i = 0; i < n; ++i) e[i] = e[i] * y[i] * (1.0 - y[i]) * g[i];
            break;
        case TDerivative::Tanh:
            for (int i = 0; i < n; ++i) e[i] = e[i] * (1.0 - y[i] * y[i]);
            break;
        case TDerivative::TanhGain:
            for (int i = 0; i < n; ++i) e[i] = e[i] * (1.0 - y[i] * y[i]) * g[i];
            break;
        }
    }
    for (int p : lp.lowerPairs) {
        TPairPlan& pp = plan.pairs[p];
        if (pp.w) {
            // A layer whose errors nothing reads does not gather them.
            const TLayerPlan& below = plan.layers[pp.from];
            double* eFrom = below.errorsRead ? below.e : nullptr;
            // A pair updated already would now pass errors with its new weights.
            NB_CHECK(!pp.stepped);
            // A pending clear means this pair's gradient is due from this pattern alone, so
            // gradient, change and weight can be done in one walk. Both flags then tell
            // UpdateWeights to pass over the pair.
            if (pp.clearPending) {
                BackPropagateStepMatrix(pp.w, pp.g, pp.d, below.y, eFrom, e, pp.nFrom, pp.nTo, plan.stepRate,
                                        plan.stepMomentum);
                pp.clearPending = false;
                pp.stepped = true;
            } else {
                BackPropagateMatrix(pp.w, pp.g, below.y, eFrom, e, pp.nFrom, pp.nTo, pp.trainMask);
            }
        } else {
            // Other kinds of pair go through their own walk, with the gradient copy alongside to
            // receive the errors and the gradients.
            TIterateObj2ErrorsAndDeltas v;
            pp.net->Iterate2(v, *gradients_, 0);
        }
    }
}

void TTrainModule::CalcPenalty(const TPenalty& penalty, int k, int n, double rate) {
    NB_CHECK(runDepth_ > 0);
    // The penalty is added to the gradients, so deferred zeros must be written first or it would
    // land on the previous pattern's values.
    SettleGradients();
    if (!penalty.Active()) return;
    if (penalty.kind == TPenalty::Quad) {
        // The share k / n spreads the penalty over the epoch. With epsilon1 = 0.1, rate = 1 and 4
        // rows, each pattern gets a = 0.025, while a batch with k = n = 4 gets the full 0.1 at
        // once.
        const double a = static_cast<double>(k) * penalty.epsilon1 * rate / n;
        const double b = static_cast<double>(k) * penalty.epsilon2 * rate / n;
        for (TPairPlan& pp : plan_->pairs) {
            if (pp.w)
                QuadPenaltyMatrix(pp.w, pp.g, pp.trainMask, pp.n, a, b, penalty.beta);
            else
                for (const TLinkRef& l : pp.links) *l.g += QuadPenaltyTerm(*l.w, a, b, penalty.beta);
        }
        return;
    }
    // The forgetting term is divided by the rate below, so zero has to be refused. With forgetting
    // 0.001 and a rate of 0.1, b becomes 0.01. Unlike the quadratic penalty, k and n play no part
    // here.
    if (rate == 0.0)
        throw TException("LWF weight penalty with a learning rate of 0", "Bad Parameter",
                         Where(className_, "CalcPenalty"), nullptr);
    const double a = penalty.forgetting;
    const double b = penalty.forgetting / rate;
    for (TPairPlan& pp : plan_->pairs) {
        if (pp.w)
            LWFPenaltyMatrix(pp.w, pp.g, pp.trainMask, pp.n, a, b);
        else
            for (const TLinkRef& l : pp.links) *l.g += LWFPenaltyTerm(*l.w, a, b);
    }
}

void TTrainModule::UpdateWeights(double rate, double momentum) {
    NB_CHECK(runDepth_ > 0);
    const TTrainPlan& plan = *plan_;
    for (TPairPlan& pp : plan_->pairs) {
        // Updating a stepped pair again would apply the same gradient twice, so only its mark is
        // reset for the next pattern.
        if (pp.stepped) {
            // Updated in the pattern step with the epoch's rate and momentum.
            NB_CHECK(rate == plan.stepRate && momentum == plan.stepMomentum);
            pp.stepped = false;
            continue;
        }
        // A pair still pending was not reached by back-propagation, so its gradient for this
        // pattern is zero. It is written now because the update below reads it, and momentum may
        // still move the weights.
        if (pp.clearPending) {
            std::fill(pp.g, pp.g + pp.n, 0.0);
            pp.clearPending = false;
        }
        // The links of other kinds get the visitors' formulas (TrainVisitors.h).
        if (momentum == 0.0) {
            if (pp.w)
                UpdatePlainMatrix(pp.w, pp.g, pp.trainMask, pp.nFrom, pp.nTo, rate);
            else
                for (const TLinkRef& l : pp.links) *l.w -= rate * *l.g;
        } else if (pp.w) {
            // Only the momentum branches record the change in d. Steps made with a momentum of 0.0
            // leave the earlier changes as they were.
            UpdateMomentumMatrix(pp.w, pp.g, pp.d, pp.trainMask, pp.nFrom, pp.nTo, rate, momentum);
        } else {
            for (const TLinkRef& l : pp.links) {
                // With momentum 0.9, a last change of 0.1, rate 0.5 and gradient 0.2, the step is
                // 0.09 - 0.1 = -0.01.
                const double step = momentum * *l.d - rate * *l.g;
                *l.d = step;
                *l.w += step;
            }
        }
    }
}

// ---- TBackpropModule

TBackpropModule::TBackpropModule(const std::shared_ptr<TBasicNetwork>& network)
    : TTrainModule(network, "TBackpropModule") {
    CheckTrainable();
}

// No check is made here: it would run with this class's layer order instead of the descendant's,
// and could refuse a network the descendant is able to train.
TBackpropModule::TBackpropModule(const std::shared_ptr<TBasicNetwork>& network, const char* className)
    : TTrainModule(network, className) {}

TUpdateParams TBackpropModule::ReadUpdateParams(const TKQstructure& parameters) const {
    TUpdateParams up;
    // A record with neither value gives a step of zero, so gradients are computed but the update
    // leaves the weights where they are.
    up.rate = ReadDouble(parameters, "LEARNINGRATE", 0.0);
    up.momentum = ReadDouble(parameters, "MOMENTUM", 0.0);
    return up;
}

} // namespace nimbrel
