/*
 * lightbox_plus.js - Rovana's image viewer.
 *
 * A click on a link with rel="lightbox" (or rel="lightbox[group]") shows the
 * linked image enlarged over the page instead of leaving the page. Links of
 * the same group can be stepped through. Keys: Esc or X closes, the left and
 * right arrows (or P and N) step, Z switches between fitting the window and
 * the image's own size.
 *
 * Needs spica.js. The image names below are rewritten into full paths once,
 * when Rovana first starts; until then they are looked up beside this file.
 */
(function () {
	"use strict";

	if (typeof Spica === "undefined") {
		return; // without the helpers the links simply open the image
	}

	var IMAGES = {
		loading: "{loading.gif}",
		expand: "{expand.gif}",
		shrink: "{shrink.gif}",
		prev: "{prev.gif}",
		next: "{next.gif}",
		zoom: "{zzoop.gif}",
		close: "{close.gif}"
	};

	var MARGIN = 40;   // free space around the fitted image, in pixels
	var FRAME = 10;    // white frame around the image

	function imageUrl(name) {
		var value = IMAGES[name];
		if (value.charAt(0) === "{") {
			return Spica.scriptFolder("lightbox_plus.js") + value.substring(1, value.length - 1);
		}
		return value;
	}

	function isViewerLink(node) {
		if (node.nodeName.toLowerCase() !== "a") {
			return false;
		}
		var rel = (node.getAttribute("rel") || "").toLowerCase();
		return rel.indexOf("lightbox") === 0 && (node.getAttribute("href") || "") !== "";
	}

	function isShown(node) {
		for (var n = node; n && n.nodeType === 1; n = n.parentNode) {
			if (window.getComputedStyle(n).display === "none") {
				return false;
			}
		}
		return true;
	}

	/** The visible links of the clicked link's group, in page order. */
	function groupOf(link) {
		var rel = link.getAttribute("rel");
		if (rel.toLowerCase() === "lightbox") {
			return [link];
		}
		var all = document.getElementsByTagName("a");
		var list = [];
		for (var i = 0; i < all.length; i++) {
			if (all[i].getAttribute("rel") === rel && isViewerLink(all[i]) && isShown(all[i])) {
				list.push(all[i]);
			}
		}
		return list.length > 0 ? list : [link];
	}

	function captionOf(link) {
		var text = link.getAttribute("title") || "";
		if (text === "") {
			var img = link.getElementsByTagName("img")[0];
			text = img ? (img.getAttribute("alt") || "") : "";
		}
		return text;
	}

	var ui = null;     // the viewer's elements, built on first use
	var items = [];
	var current = 0;
	var fit = true;
	var loader = null;

	function button(name, title, onClick) {
		var b = Spica.el("img", { "class": "lbButton", src: imageUrl(name), alt: title, title: title });
		Spica.on(b, "click", function (e) {
			e.stopPropagation();
			onClick();
		});
		return b;
	}

	function build() {
		var overlay = Spica.el("div", { id: "lbOverlay" });
		var image = Spica.el("img", { id: "lbImage", alt: "" });
		var loading = Spica.el("img", { id: "lbLoading", src: imageUrl("loading"), alt: "読み込み中" });
		var prevArea = Spica.el("a", { id: "lbPrevArea", href: "#", title: "前の写真" });
		var nextArea = Spica.el("a", { id: "lbNextArea", href: "#", title: "次の写真" });
		var stage = Spica.el("div", { id: "lbStage" }, [image, loading, prevArea, nextArea]);
		var caption = Spica.el("div", { id: "lbCaption" });
		var counter = Spica.el("div", { id: "lbCounter" });
		var prev = button("prev", "前の写真", function () { step(-1); });
		var next = button("next", "次の写真", function () { step(1); });
		var expand = button("expand", "実際の大きさで表示", function () { setFit(false); });
		var shrink = button("shrink", "画面に合わせて表示", function () { setFit(true); });
		var close = button("close", "閉じる", hide);
		var bar = Spica.el("div", { id: "lbBar" }, [
			Spica.el("div", { id: "lbText" }, [caption, counter]),
			Spica.el("div", { id: "lbButtons" }, [prev, next, expand, shrink, close])
		]);
		var box = Spica.el("div", { id: "lbBox" }, [stage, bar]);
		var layer = Spica.el("div", { id: "lbLayer" }, [box]);

		Spica.on(prevArea, "click", function (e) { e.preventDefault(); e.stopPropagation(); step(-1); });
		Spica.on(nextArea, "click", function (e) { e.preventDefault(); e.stopPropagation(); step(1); });
		Spica.on(box, "click", function (e) { e.stopPropagation(); });
		Spica.on(layer, "click", hide);
		Spica.on(overlay, "click", hide);

		Spica.show(overlay, false);
		Spica.show(layer, false);
		document.body.appendChild(overlay);
		document.body.appendChild(layer);

		ui = {
			overlay: overlay, layer: layer, box: box, stage: stage, image: image, loading: loading,
			prevArea: prevArea, nextArea: nextArea, caption: caption, counter: counter,
			prev: prev, next: next, expand: expand, shrink: shrink
		};
	}

	function open(link) {
		if (ui === null) {
			build();
		}
		items = groupOf(link);
		current = Math.max(0, items.indexOf(link));
		fit = true;
		Spica.show(ui.overlay, true);
		Spica.show(ui.layer, true);
		load();
	}

	function hide() {
		if (ui === null) {
			return;
		}
		if (loader) {
			loader.onload = loader.onerror = null;
			loader = null;
		}
		Spica.show(ui.overlay, false);
		Spica.show(ui.layer, false);
		ui.image.removeAttribute("src");
	}

	function step(delta) {
		var target = current + delta;
		if (target < 0 || target >= items.length) {
			return;
		}
		current = target;
		fit = true;
		load();
	}

	function load() {
		var link = items[current];
		Spica.show(ui.image, false);
		Spica.show(ui.loading, true);
		Spica.setStyle(ui.stage, { width: "160px", height: "120px" });
		ui.caption.textContent = captionOf(link);
		ui.counter.textContent = items.length > 1 ? (current + 1) + " / " + items.length : "";
		Spica.show(ui.prev, current > 0);
		Spica.show(ui.next, current < items.length - 1);
		Spica.show(ui.prevArea, current > 0);
		Spica.show(ui.nextArea, current < items.length - 1);
		Spica.show(ui.expand, false);
		Spica.show(ui.shrink, false);

		var img = new Image();
		loader = img;
		img.onload = function () {
			if (loader !== img) {
				return;
			}
			loader = null;
			ui.image.src = img.src;
			ui.image.setAttribute("data-width", img.naturalWidth);
			ui.image.setAttribute("data-height", img.naturalHeight);
			Spica.show(ui.loading, false);
			Spica.show(ui.image, true);
			layout();
		};
		img.onerror = function () {
			if (loader !== img) {
				return;
			}
			loader = null;
			Spica.show(ui.loading, false);
			ui.caption.textContent = "画像を表示できません：" + captionOf(link);
		};
		img.src = link.href;
	}

	function setFit(value) {
		fit = value;
		layout();
	}

	/** Sizes the image: fitted into the window, or at its own size. */
	function layout() {
		var w = Number(ui.image.getAttribute("data-width")) || 1;
		var h = Number(ui.image.getAttribute("data-height")) || 1;
		var view = Spica.viewport();
		var maxW = Math.max(80, view.width - 2 * MARGIN - 2 * FRAME);
		var maxH = Math.max(60, view.height - 2 * MARGIN - 2 * FRAME - 44);
		var scale = Math.min(1, maxW / w, maxH / h);
		var tooBig = scale < 1;
		if (!fit) {
			scale = 1;
		}
		var dw = Math.round(w * scale);
		var dh = Math.round(h * scale);
		Spica.setStyle(ui.image, { width: dw + "px", height: dh + "px" });
		Spica.setStyle(ui.stage, { width: dw + "px", height: dh + "px" });
		ui.layer.className = fit ? "" : "lbScroll";
		Spica.show(ui.expand, tooBig && fit);
		Spica.show(ui.shrink, tooBig && !fit);
	}

	function onKey(e) {
		if (ui === null || ui.layer.style.display === "none") {
			return;
		}
		var key = e.key || "";
		if (key === "Escape" || key === "Esc" || key === "x" || key === "X") {
			hide();
		} else if (key === "ArrowLeft" || key === "p" || key === "P") {
			step(-1);
		} else if (key === "ArrowRight" || key === "n" || key === "N") {
			step(1);
		} else if (key === "z" || key === "Z") {
			setFit(!fit);
		} else {
			return;
		}
		e.preventDefault();
	}

	/** A magnifier mark on every viewer link that holds a picture. */
	function markLinks() {
		var all = document.getElementsByTagName("a");
		for (var i = 0; i < all.length; i++) {
			if (isViewerLink(all[i]) && all[i].getElementsByTagName("img").length > 0 &&
			    all[i].getElementsByClassName("lbZoomMark").length === 0) {
				all[i].className += " lbZoomLink";
				all[i].appendChild(Spica.el("img", { "class": "lbZoomMark", src: imageUrl("zoom"), alt: "" }));
			}
		}
	}

	Spica.ready(function () {
		markLinks();
		// One listener for the whole page, so links added later work too.
		Spica.on(document, "click", function (e) {
			if (e.button !== 0 || e.ctrlKey || e.shiftKey || e.metaKey || e.altKey) {
				return;
			}
			var link = Spica.closest(e.target, isViewerLink);
			if (link) {
				e.preventDefault();
				open(link);
			}
		});
		Spica.on(document, "keydown", onKey);
		Spica.on(window, "resize", function () {
			if (ui !== null && ui.layer.style.display !== "none" && ui.image.style.display !== "none") {
				layout();
			}
		});
	});
})();
