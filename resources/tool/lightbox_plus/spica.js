/*
 * spica.js - small DOM helpers for Rovana's pages and image viewer.
 * Plain JavaScript, no dependencies. Everything lives in the one object Spica.
 */
var Spica = (function () {
	"use strict";

	/** Runs fn once the document is parsed (at once when it already is). */
	function ready(fn) {
		if (document.readyState !== "loading") {
			fn();
		} else {
			document.addEventListener("DOMContentLoaded", fn, false);
		}
	}

	/** Adds a listener; returns a function that removes it again. */
	function on(target, type, fn) {
		target.addEventListener(type, fn, false);
		return function () {
			target.removeEventListener(type, fn, false);
		};
	}

	/** Creates an element with attributes, style values and children. */
	function el(tag, attrs, children) {
		var node = document.createElement(tag);
		var key;
		if (attrs) {
			for (key in attrs) {
				if (!Object.prototype.hasOwnProperty.call(attrs, key)) {
					continue;
				}
				if (key === "style") {
					setStyle(node, attrs.style);
				} else if (key === "text") {
					node.textContent = attrs.text;
				} else {
					node.setAttribute(key, attrs[key]);
				}
			}
		}
		if (children) {
			for (var i = 0; i < children.length; i++) {
				node.appendChild(children[i]);
			}
		}
		return node;
	}

	function setStyle(node, style) {
		for (var key in style) {
			if (Object.prototype.hasOwnProperty.call(style, key)) {
				node.style[key] = style[key];
			}
		}
	}

	function show(node, visible) {
		node.style.display = visible ? "" : "none";
	}

	/** The nearest ancestor (or the node itself) that matches the test. */
	function closest(node, test) {
		while (node && node.nodeType === 1) {
			if (test(node)) {
				return node;
			}
			node = node.parentNode;
		}
		return null;
	}

	/** The size of the visible part of the window. */
	function viewport() {
		var d = document.documentElement;
		return {
			width: window.innerWidth || d.clientWidth,
			height: window.innerHeight || d.clientHeight
		};
	}

	/** The folder URL of the script whose file name is given, ending in "/". */
	function scriptFolder(fileName) {
		var scripts = document.getElementsByTagName("script");
		for (var i = scripts.length - 1; i >= 0; i--) {
			var src = scripts[i].getAttribute("src") || "";
			var at = src.lastIndexOf("/");
			if (src.substring(at + 1) === fileName) {
				return scripts[i].src.substring(0, scripts[i].src.lastIndexOf("/") + 1);
			}
		}
		return "";
	}

	return {
		ready: ready,
		on: on,
		el: el,
		setStyle: setStyle,
		show: show,
		closest: closest,
		viewport: viewport,
		scriptFolder: scriptFolder
	};
})();
